#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/AnimationLibrary.h"

namespace Engine {

class SceneObject;

// Plays one named procedural clip of the animation library ("Shake", "HitWobble") on its object
// or on a named child, at a playback speed. Playing again restarts the clip; when it ends (or
// on Stop) the object is back in the pose it had when the clip started. At rest it takes no
// part in the frame (an arena has a clip player on every tuft of grass).
class ClipPlayer : public Component {
public:
    std::string Clip;          // the default clip
    float Speed = 1.0f;
    std::string Target;        // child name; empty: this object
    bool PlayOnStart = false;

    void Play() { Play(Clip); }
    void Play(std::string_view clipName);
    void Stop();
    bool IsPlaying() const { return playing != nullptr; }
    // Seconds into the playing clip (at its own pace, so Speed 2 runs it twice as fast).
    float Time() const { return time; }
    std::string_view PlayingClip() const;

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    void Apply();

    const AnimationLibrary::Clip* playing = nullptr;
    unsigned libraryGeneration = 0;
    Ref<SceneObject> target;
    Vector3 restPosition, restScale;
    Quaternion restRotation;
    float time = 0.0f;
};

}  // namespace Engine
