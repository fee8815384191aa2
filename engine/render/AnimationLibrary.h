#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Runtime;

// The procedural animations of the project, read once from ProjectSettings/Animations.json:
//
//   "Controllers": { "<name>": {
//       "Parameters": { "Move": "Float", "Shot": "Trigger", "Dead": "Bool", ... },
//       "FadeTime": 0.15,                       cross-fade between states, seconds
//       "States": [ { "Name": "Die", "When": [ { "Parameter": "Dead", "Is": true } ] },
//                   { "Name": "Run", "When": [ { "Parameter": "Move", "Above": 0.5 } ] },
//                   { "Name": "Idle" } ],       the first state whose conditions all hold plays
//       "Actions": [ { "Name": "Shoot", "Trigger": "Shot", "Duration": 0.3 } ] } },
//                                               a trigger plays its action on top of the state
//   "Sets": { "<name>": { "Controller": "<controller>",
//       "Poses": { "<state or action>": { "<bone>": <motion>, ... }, ... } } },
//   "Clips": { "<name>": { "Duration": 0.5, "Decay": true, <motion> } }
//
// A bone is a descendant of the animated object found by name ("." is the object itself). A
// motion moves it from its rest pose: "Position" [x,y,z] and "Rotation" [x,y,z] (Euler degrees)
// are held offsets; "SwingPosition", "SwingRotation" and (clips) "SwingScale" (fractions of the
// rest scale) swing back and forth "Frequency" times per second starting at "Phase" (turns).
// An override set is one "Sets" entry: the same controller logic with its own poses.
class AnimationLibrary : public RuntimeSystem {
public:
    struct Motion {
        Vector3 position, rotation;
        Vector3 swingPosition, swingRotation, swingScale;
        float frequency = 0;
        float phase = 0;
    };
    enum class ParameterType { Float, Bool, Trigger };
    struct Parameter {
        std::string name;
        int hash = 0;
        ParameterType type = ParameterType::Float;
    };
    struct Condition {
        int parameterHash = 0;
        enum class Test { Above, Below, IsTrue, IsFalse } test = Test::IsTrue;
        float threshold = 0;
    };
    struct State {
        std::string name;
        std::vector<Condition> when;
    };
    struct Action {
        std::string name;
        int triggerHash = 0;
        float duration = 0.3f;
    };
    struct Controller {
        std::string name;
        std::vector<Parameter> parameters;
        std::vector<State> states;
        std::vector<Action> actions;
        float fadeTime = 0.15f;
    };
    struct Set {
        std::string name;
        const Controller* controller = nullptr;
        std::vector<std::string> bones;
        // [state][bone] and [action][bone], in the controller's order.
        std::vector<std::vector<Motion>> statePoses;
        std::vector<std::vector<Motion>> actionPoses;
    };
    struct Clip {
        std::string name;
        float duration = 0.5f;
        bool decay = true;
        Motion motion;
    };

    // Reads <data>/ProjectSettings/Animations.json of the runtime (none there: an empty library).
    explicit AnimationLibrary(const Runtime& runtime);
    AnimationLibrary() = default;

    // The runtime's library, added on first use (the application adds it at start-up, before
    // any scene, so this never happens while systems are being walked).
    static AnimationLibrary& Of(Runtime& runtime);

    // Replaces the contents with a JSON text of the form above; throws DataError naming
    // `sourceName` and the place of a mistake, and then keeps what it had.
    void Load(std::string_view jsonText, const std::string& sourceName);
    void LoadFile(const std::filesystem::path& file);

    // The id of a parameter name (32-bit FNV-1a), as Animator::StringToHash gives it.
    static int Hash(std::string_view name);

    const Set* FindSet(std::string_view name) const;
    const Clip* FindClip(std::string_view name) const;
    const std::vector<Set>& Sets() const { return sets; }
    // Grows with every Load; animators re-resolve their set when it changes.
    unsigned Generation() const { return generation; }

private:
    unsigned generation = 0;
    std::vector<Controller> controllers;
    std::vector<Set> sets;
    std::vector<Clip> clips;
};

}  // namespace Engine
