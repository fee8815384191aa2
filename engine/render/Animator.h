#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/AnimationLibrary.h"

namespace Engine {

class SceneObject;

// Animation parameters by name (float, bool, trigger) driving a procedural pose system. The
// override set (a "Sets" entry of the animation library) decides the poses; its controller
// decides from the parameters which state plays (idle, run, die, ...) and which triggers fire
// actions (shoot) on top. The animator moves its object's named child bones ("Body", "Head",
// "ArmL", "ArmR", "Weapon", ...) away from their rest pose after all frame updates.
//
// Parameters need not be declared: setting one creates it. Reading an unknown one gives 0 or
// false. A trigger stays set until an action of the controller consumes it or ResetTrigger.
//
// Where nobody watches the picture (Presentation asleep) the states, fades, actions and
// triggers go on frame by frame exactly as drawn, but the bones are written only when asked:
// whoever reads where a part under the bones is (a weapon's muzzle) calls ApplyPoseAbove first
// and gets the very pose a drawn frame would have left there.
class Animator : public Component {
public:
    // After the game's after-frame handlers, so this frame's parameters are in.
    static constexpr int ExecutionOrder = 100;

    std::string OverrideSet;
    float Speed = 1.0f;

    // The id of a parameter name, for callers that keep ids instead of names.
    static int StringToHash(std::string_view name) { return AnimationLibrary::Hash(name); }

    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value, name); }
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value, name); }
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), name); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool HasParameter(std::string_view name) const;

    void SetFloat(int id, float value, std::string_view name = {});
    void SetBool(int id, bool value, std::string_view name = {});
    void SetTrigger(int id, std::string_view name = {});
    void ResetTrigger(int id);
    float GetFloat(int id) const;
    bool GetBool(int id) const;
    // A trigger that is set and not yet consumed.
    bool IsTriggerSet(int id) const { return GetBool(id); }

    // Swaps the poses to another set (the state logic of its controller carries on).
    void SetOverrideSet(std::string_view setName);
    // The playing state's name ("" without a set), and whether an action plays on top.
    std::string_view CurrentState() const;
    bool IsPlayingAction(std::string_view actionName) const;
    bool HasSet() const { return set != nullptr; }

    // Writes the bones that lie on the way from this animator's object down to `part` (part
    // included) with the pose of the last frame, where that frame left them unwritten; the other
    // bones wait. Does nothing when every frame writes its pose.
    void ApplyPoseAbove(const SceneObject& part);
    // Writes every bone left unwritten.
    void ApplyPose();
    // The animator on `object` or the nearest of its ancestors, or null.
    static Animator* Above(const SceneObject& object);

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Parameter {
        int id;
        std::string name;
        float value;
    };
    struct Bone {
        Ref<SceneObject> object;
        Vector3 restPosition;
        Quaternion restRotation;
    };

    Parameter* Find(int id);
    const Parameter* Find(int id) const;
    Parameter& FindOrAdd(int id, std::string_view name);
    void Bind();
    void RestoreRest();
    int PickState() const;
    void WriteBone(size_t b);

    std::vector<Parameter> parameters;
    const AnimationLibrary* library = nullptr;
    const AnimationLibrary::Set* set = nullptr;
    unsigned libraryGeneration = 0;
    std::vector<Bone> bones;
    // Bones whose pose of the last frame is not written yet (only while the picture sleeps).
    std::vector<uint8_t> poseDue;
    size_t posesDue = 0;
    std::vector<float> actionTimes;  // seconds into each action, < 0 when not playing
    // The way from the part ApplyPoseAbove was last asked for up to this object (the part first),
    // and the bones on it in the order they are written: a shot asks for the same muzzle again
    // and again, and the way is only walked to tell that it still holds.
    std::vector<const SceneObject*> posePath;
    std::vector<uint32_t> posePathBones;
    int state = -1;
    int previousState = -1;
    float fade = 1.0f;
    float time = 0.0f;
    std::string boundSet;
};

}  // namespace Engine
