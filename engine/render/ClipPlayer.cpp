/*
 * Plays a library clip by writing a displaced local pose onto a target object and putting the rest
 * pose back at the end. Play captures that pose, resets the clock and wakes the updates; Update
 * advances the clock and calls Apply; Stop restores the pose and puts the updates to sleep. The
 * clip is a raw pointer into the library, so Update compares the library's generation before it
 * reads the clip.
 */
#include "engine/render/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"

namespace Engine {

namespace {
// Searches depth first in child order and returns the first match; the root itself is not tested.
SceneObject* FindNamed(SceneObject& root, std::string_view name) {
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        SceneObject* child = root.Child(i);
        if (child->Name() == name) return child;
        if (SceneObject* found = FindNamed(*child, name)) return found;
    }
    return nullptr;
}
}  // namespace

void ClipPlayer::Play(std::string_view clipName) {
    auto& library = AnimationLibrary::Of(GetRuntime());
    const AnimationLibrary::Clip* clip = library.FindClip(clipName);
    if (!clip) {
        Debug::LogWarning("ClipPlayer on '" + Host().Path() + "': no clip '" + std::string(clipName) + "'");
        return;
    }
    // A replay mid-clip also keeps the target found earlier, even if Target has changed since.
    if (!playing) {
        // The rest pose is taken only when nothing plays, so a replay mid-clip does not keep
        // the displaced pose.
        SceneObject* object = Target.empty() ? &Host() : FindNamed(Host(), Target);
        if (!object) {
            Debug::LogWarning("ClipPlayer on '" + Host().Path() + "': no child '" + Target + "'");
            return;
        }
        target = object;
        restPosition = object->LocalPosition();
        restRotation = object->LocalRotation();
        restScale = object->LocalScale();
    }
    playing = clip;
    libraryGeneration = library.Generation();
    time = 0.0f;
    SetUpdatesAsleep(false);
    Apply();
}

void ClipPlayer::Stop() {
    if (!playing) return;
    playing = nullptr;
    time = 0.0f;
    SetUpdatesAsleep(true);
    if (SceneObject* object = target.Get()) {
        object->SetLocalPosition(restPosition);
        object->SetLocalRotation(restRotation);
        object->SetLocalScale(restScale);
    }
}

std::string_view ClipPlayer::PlayingClip() const { return playing ? std::string_view(playing->name) : std::string_view(); }

void ClipPlayer::Apply() {
    SceneObject* object = target.Get();
    if (!object || !playing) return;
    const auto& m = playing->motion;
    const float u = Mathf::Clamp01(time / playing->duration);
    // With decay the envelope is 0.25 halfway through and 0 at the end, so the motion settles into
    // the rest pose before Stop restores it.
    const float envelope = playing->decay ? (1.0f - u) * (1.0f - u) : 1.0f;
    const float swing = m.frequency != 0.0f ? std::sin(2.0f * Mathf::PI * (m.frequency * time + m.phase)) : 0.0f;
    const float k = swing * envelope;
    object->SetLocalPosition(restPosition + m.position * envelope + m.swingPosition * k);
    object->SetLocalRotation(restRotation * Quaternion::Euler(m.rotation * envelope + m.swingRotation * k));
    // Scale swings around 1, not 0: a swingScale of 0.1 at k = 0.5 gives 1.05 times the rest
    // scale.
    const Vector3 factor = Vector3::One() + m.swingScale * k;
    object->SetLocalScale(Vector3::Scale(restScale, factor));
}

void ClipPlayer::VisitFields(FieldVisitor& v) {
    v("Clip", Clip);
    v("Speed", Speed);
    v("Target", Target);
    v("PlayOnStart", PlayOnStart);
}

// Updates stay awake if a clip was already started before this call.
void ClipPlayer::Awake() { SetUpdatesAsleep(!playing); }

void ClipPlayer::Start() {
    if (PlayOnStart && !Clip.empty()) Play();
}

void ClipPlayer::OnDisable() { Stop(); }

void ClipPlayer::Update() {
    if (!playing) return;
    if (AnimationLibrary::Of(GetRuntime()).Generation() != libraryGeneration) {
        Stop();  // the library was reloaded; the clip it pointed at is gone
        return;
    }
    // A negative Speed counts as 0, so the clip holds its pose instead of running backwards.
    time += GetRuntime().GetTime().DeltaTime() * std::max(0.0f, Speed);
    if (time >= playing->duration) {
        Stop();
        return;
    }
    Apply();
}

THICKET_COMPONENT(ClipPlayer)

}  // namespace Engine
