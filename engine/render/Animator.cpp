/*
 * Turns parameters into a procedural pose: LateUpdate picks a state, moves the cross-fade and the
 * running actions on, and writes the bound bones as rest pose plus weighted motions. Bind resolves
 * the set's bone names to scene objects and records their current local pose as rest, so
 * RestoreRest has to run before a rebind. While Presentation is asleep, LateUpdate only marks
 * bones in poseDue, and ApplyPose or ApplyPoseAbove later writes them through the same WriteBone,
 * with posesDue counting the marks.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Presentation.h"

namespace Engine {

namespace {

// Searches depth first in child order and does not test the root itself. Of two descendants with
// the same name the one met first wins, even if the other lies nearer to the root.
SceneObject* FindDescendant(SceneObject& root, std::string_view name) {
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        SceneObject* child = root.Child(i);
        if (child->Name() == name) return child;
        if (SceneObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

// A frequency of 0 leaves only the held offsets, whatever the phase. With frequency 2 and phase
// 0.25, t = 0 gives sin(pi/2) = 1, so the swing starts at its full extent.
void AddMotion(const AnimationLibrary::Motion& m, float t, float weight, Vector3& position, Vector3& rotation) {
    const float swing = m.frequency != 0.0f ? std::sin(2.0f * Mathf::PI * (m.frequency * t + m.phase)) : 0.0f;
    position += (m.position + m.swingPosition * swing) * weight;
    rotation += (m.rotation + m.swingRotation * swing) * weight;
}

// An action's weight over its life u = 0..1: a quick rise, then a smooth fall back to rest.
float ActionEnvelope(float u) {
    // Both parts meet at weight 1. For example, u = 0.075 gives 0.5 on the rise, and u = 0.575
    // gives fall = 0.5 and again a weight of 0.5.
    constexpr float attack = 0.15f;
    if (u <= 0.0f || u >= 1.0f) return 0.0f;
    if (u < attack) return u / attack;
    const float fall = (u - attack) / (1.0f - attack);
    return 1.0f - fall * fall * (3.0f - 2.0f * fall);
}

}  // namespace

Animator::Parameter* Animator::Find(int id) {
    for (auto& p : parameters)
        if (p.id == id) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::Find(int id) const {
    for (const auto& p : parameters)
        if (p.id == id) return &p;
    return nullptr;
}

// The reference points into the vector, so it holds only until the next parameter is added. An
// existing parameter keeps the name it was created with.
Animator::Parameter& Animator::FindOrAdd(int id, std::string_view name) {
    if (Parameter* p = Find(id)) return *p;
    parameters.push_back({id, std::string(name), 0.0f});
    return parameters.back();
}

bool Animator::HasParameter(std::string_view name) const { return Find(StringToHash(name)) != nullptr; }

void Animator::SetFloat(int id, float value, std::string_view name) {
    FindOrAdd(id, name).value = std::isfinite(value) ? value : 0.0f;
}
void Animator::SetBool(int id, bool value, std::string_view name) { FindOrAdd(id, name).value = value ? 1.0f : 0.0f; }
void Animator::SetTrigger(int id, std::string_view name) { FindOrAdd(id, name).value = 1.0f; }
void Animator::ResetTrigger(int id) {
    if (Parameter* p = Find(id)) p->value = 0.0f;
}
float Animator::GetFloat(int id) const {
    const Parameter* p = Find(id);
    return p ? p->value : 0.0f;
}
bool Animator::GetBool(int id) const {
    const Parameter* p = Find(id);
    return p && p->value != 0.0f;
}

void Animator::SetOverrideSet(std::string_view setName) {
    OverrideSet = std::string(setName);
    if (library) {
        RestoreRest();
        Bind();
    }
}

std::string_view Animator::CurrentState() const {
    if (!set || state < 0) return {};
    return set->controller->states[static_cast<size_t>(state)].name;
}

bool Animator::IsPlayingAction(std::string_view actionName) const {
    if (!set) return false;
    const auto& actions = set->controller->actions;
    for (size_t i = 0; i < actions.size() && i < actionTimes.size(); ++i)
        if (actions[i].name == actionName && actionTimes[i] >= 0.0f) return true;
    return false;
}

void Animator::Bind() {
    // Name and generation are noted even when the set is not found, so LateUpdate does not rebind
    // and warn again on each frame.
    boundSet = OverrideSet;
    libraryGeneration = library->Generation();
    set = OverrideSet.empty() ? nullptr : library->FindSet(OverrideSet);
    bones.clear();
    poseDue.clear();
    posesDue = 0;
    posePath.clear();
    posePathBones.clear();
    actionTimes.clear();
    // With no state before it, the next one picked starts at full weight, so a new set comes in
    // without a cross-fade.
    state = previousState = -1;
    fade = 1.0f;
    if (!set) {
        if (!OverrideSet.empty())
            Debug::LogWarning("Animator on '" + Host().Path() + "': no animation set '" + OverrideSet + "'");
        return;
    }
    bones.reserve(set->bones.size());
    // Entries stay in the set's order and a missing bone still takes a slot, because WriteBone
    // uses one index for both the bones and the pose tables.
    for (const auto& name : set->bones) {
        SceneObject* object = name == "." ? &Host() : FindDescendant(Host(), name);
        // Models without one of the set's bones simply do not move that part.
        if (object)
            bones.push_back({object, object->LocalPosition(), object->LocalRotation()});
        else
            bones.push_back({nullptr, {}, {}});
    }
    poseDue.assign(bones.size(), 0);
    actionTimes.assign(set->controller->actions.size(), -1.0f);
}

void Animator::RestoreRest() {
    // At rest is what a drawn frame shows from now until the next pose.
    std::fill(poseDue.begin(), poseDue.end(), uint8_t{0});
    posesDue = 0;
    for (const auto& bone : bones) {
        if (SceneObject* object = bone.object.Get()) {
            object->SetLocalPosition(bone.restPosition);
            object->SetLocalRotation(bone.restRotation);
        }
    }
}

// All conditions of a state must hold, and a state without conditions holds at once, so states
// after it are not reached. Above and Below are strict: Move = 0.5 does not pass Above 0.5. A
// result of -1 means that no state adds motion.
int Animator::PickState() const {
    const auto& states = set->controller->states;
    for (size_t i = 0; i < states.size(); ++i) {
        bool holds = true;
        for (const auto& c : states[i].when) {
            const float v = GetFloat(c.parameterHash);
            switch (c.test) {
                case AnimationLibrary::Condition::Test::Above: holds = v > c.threshold; break;
                case AnimationLibrary::Condition::Test::Below: holds = v < c.threshold; break;
                case AnimationLibrary::Condition::Test::IsTrue: holds = v != 0.0f; break;
                case AnimationLibrary::Condition::Test::IsFalse: holds = v == 0.0f; break;
            }
            if (!holds) break;
        }
        if (holds) return static_cast<int>(i);
    }
    return -1;
}

void Animator::VisitFields(FieldVisitor& v) {
    v("OverrideSet", OverrideSet);
    v("Speed", Speed);
}

void Animator::Awake() {
    library = &AnimationLibrary::Of(GetRuntime());
    Bind();
}

void Animator::OnDisable() { RestoreRest(); }

void Animator::LateUpdate() {
    if (!library) return;
    // OverrideSet is a public field that can change without SetOverrideSet, and a Load replaces
    // the sets that the set pointer refers to; both are caught here before it is used.
    if (library->Generation() != libraryGeneration || boundSet != OverrideSet) {
        RestoreRest();
        Bind();
    }
    if (!set) return;
    const float dt = GetRuntime().GetTime().DeltaTime() * std::max(0.0f, Speed);
    const auto& controller = *set->controller;
    time += dt;

    const int picked = PickState();
    if (picked != state) {
        previousState = state;
        state = picked;
        fade = (previousState >= 0 && controller.fadeTime > 0.0f) ? 0.0f : 1.0f;
    }
    // With fadeTime 0.15 and dt 0.03, the frame of the change already gives the new state 0.2 and
    // the old one 0.8.
    fade = controller.fadeTime > 0.0f ? std::min(1.0f, fade + dt / controller.fadeTime) : 1.0f;

    for (size_t a = 0; a < controller.actions.size(); ++a) {
        const auto& action = controller.actions[a];
        // Time moves on before the trigger is looked at, so an action fired in this frame starts
        // at exactly 0, and one fired while playing starts over.
        if (actionTimes[a] >= 0.0f) {
            actionTimes[a] += dt;
            if (actionTimes[a] >= action.duration) actionTimes[a] = -1.0f;
        }
        if (Parameter* trigger = Find(action.triggerHash); trigger && trigger->value != 0.0f) {
            // Actions later in the list with the same trigger no longer see it. PickState ran
            // earlier, so a state condition could still see it this frame.
            trigger->value = 0.0f;  // consumed
            actionTimes[a] = 0.0f;
        }
    }

    if (Presentation::IsAsleep(GetRuntime())) {
        // The pose waits for a reader; what it will be is fixed by now (the state, the fade,
        // the time and the actions change only here).
        std::fill(poseDue.begin(), poseDue.end(), uint8_t{1});
        posesDue = poseDue.size();
        return;
    }
    for (size_t b = 0; b < bones.size(); ++b) WriteBone(b);
}

void Animator::WriteBone(size_t b) {
    // The mark goes before the object check, so posesDue stays equal to the number of marks for
    // missing bones too.
    if (poseDue[b]) {
        poseDue[b] = 0;
        --posesDue;
    }
    SceneObject* object = bones[b].object.Get();
    if (!object) return;
    const auto& controller = *set->controller;
    Vector3 position, rotation;
    if (state >= 0) AddMotion(set->statePoses[static_cast<size_t>(state)][b], time, fade, position, rotation);
    if (previousState >= 0 && fade < 1.0f)
        AddMotion(set->statePoses[static_cast<size_t>(previousState)][b], time, 1.0f - fade, position, rotation);
    for (size_t a = 0; a < controller.actions.size(); ++a) {
        if (actionTimes[a] < 0.0f) continue;
        const float u = actionTimes[a] / controller.actions[a].duration;
        AddMotion(set->actionPoses[a][b], actionTimes[a], ActionEnvelope(u), position, rotation);
    }
    // Starts from the rest pose, not the present one, so writing twice gives the same result and
    // offsets do not pile up.
    object->SetLocalPosition(bones[b].restPosition + position);
    object->SetLocalRotation(bones[b].restRotation * Quaternion::Euler(rotation));
}

void Animator::ApplyPose() {
    if (posesDue == 0 || !set) return;
    for (size_t b = 0; b < bones.size(); ++b)
        if (poseDue[b]) WriteBone(b);
}

void Animator::ApplyPoseAbove(const SceneObject& part) {
    if (posesDue == 0 || !set) return;
    // From the part up to this animator's object (or the root when the part is not below it).
    size_t length = 0;
    bool samePath = true;
    for (const SceneObject* o = &part; o; o = o->Parent()) {
        if (length >= posePath.size() || posePath[length] != o) {
            samePath = false;
            break;
        }
        ++length;
        if (o == &Host()) break;
    }
    // A walk that ends early can match so far and yet be shorter: with a stored path of part and
    // root, a part detached from its parent gives length 1 against 2.
    if (!samePath || length != posePath.size()) {
        posePath.clear();
        posePathBones.clear();
        for (const SceneObject* o = &part; o; o = o->Parent()) {
            posePath.push_back(o);
            for (size_t b = 0; b < bones.size(); ++b)
                if (bones[b].object.Raw() == o) posePathBones.push_back(static_cast<uint32_t>(b));
            if (o == &Host()) break;
        }
    }
    for (const uint32_t b : posePathBones)
        if (poseDue[b] && bones[b].object.Get()) WriteBone(b);
}

Animator* Animator::Above(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (auto* animator = o->GetComponent<Animator>()) return animator;
    return nullptr;
}

THICKET_COMPONENT(Animator)

}  // namespace Engine
