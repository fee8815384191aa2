/*
 * Reads animation controllers, pose sets and clips from JSON and keeps them for lookup by name.
 * Load checks everything into local lists, controllers first because sets point to them, and
 * replaces the members only when all of it has passed. The reading helpers carry a Place that
 * grows with each level, so a DataError names the spot of the bad value. LoadFile and Load let
 * that error reach their caller, whereas the constructor logs it and carries on with an empty
 * library. Conditions and actions refer to parameters by the hash of the name, not by the name
 * itself.
 */
#include "engine/render/AnimationLibrary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

namespace {

using json = nlohmann::json;

// Where in the file a value is, for messages.
struct Place {
    // Held by reference, so the source name must outlive every Place derived from it; in Load it
    // is a parameter that lasts for the whole call.
    const std::string& source;
    std::string path;
    [[noreturn]] void Fail(const std::string& what) const {
        throw DataError(source + ": " + path + ": " + what);
    }
    // Makes a longer path and leaves this one unchanged, so one Place can serve many children. The
    // empty top path adds no slash: "Sets" from the top, then "Sets/Bow" one level down.
    Place operator/(const std::string& key) const { return {source, path.empty() ? key : path + "/" + key}; }
};

float ReadFloat(const json& v, const Place& at) {
    if (!v.is_number()) at.Fail("expected a number, found " + v.dump());
    const double d = v.get<double>();
    // The limit is tested on the double, before narrowing, so the cast to float cannot overflow.
    // Exactly 1000000 still passes, in either sign.
    if (!std::isfinite(d) || std::fabs(d) > 1e6) at.Fail("the number " + v.dump() + " is out of range");
    return static_cast<float>(d);
}

Vector3 ReadVector(const json& v, const Place& at) {
    if (!v.is_array() || v.size() != 3) at.Fail("expected [x, y, z], found " + v.dump());
    // The components share the vector's path, so a message names the vector and quotes the
    // component that was refused.
    return {ReadFloat(v[0], at), ReadFloat(v[1], at), ReadFloat(v[2], at)};
}

const json& RequireObject(const json& v, const Place& at) {
    if (!v.is_object()) at.Fail("expected an object, found " + v.dump());
    return v;
}

// Keys that are absent keep the defaults of Motion, and a misspelt key is an error instead of
// being ignored. With `clip` set, Duration and Decay are let through because Load reads them
// itself; in a pose they count as unknown.
AnimationLibrary::Motion ReadMotion(const json& v, const Place& at, bool clip) {
    RequireObject(v, at);
    AnimationLibrary::Motion m;
    for (const auto& [key, value] : v.items()) {
        const Place here = at / key;
        if (key == "Position") m.position = ReadVector(value, here);
        else if (key == "Rotation") m.rotation = ReadVector(value, here);
        else if (key == "SwingPosition") m.swingPosition = ReadVector(value, here);
        else if (key == "SwingRotation") m.swingRotation = ReadVector(value, here);
        else if (key == "SwingScale") m.swingScale = ReadVector(value, here);
        else if (key == "Frequency") m.frequency = ReadFloat(value, here);
        else if (key == "Phase") m.phase = ReadFloat(value, here);
        else if (clip && (key == "Duration" || key == "Decay")) continue;
        else here.Fail("unknown key");
    }
    return m;
}

// Parameters are read before states and actions, because both are checked against the parameter
// list while they are read. Changing that order would make each reference to a parameter fail.
AnimationLibrary::Controller ReadController(const std::string& name, const json& v, const Place& at) {
    RequireObject(v, at);
    AnimationLibrary::Controller c;
    c.name = name;
    // Captures the controller by reference and so sees the parameters added after this point.
    // Names are compared only by hash, the same form that conditions and actions store.
    auto hasParameter = [&](int hash) {
        return std::any_of(c.parameters.begin(), c.parameters.end(), [&](const auto& p) { return p.hash == hash; });
    };
    if (auto it = v.find("Parameters"); it != v.end()) {
        const Place here = at / "Parameters";
        RequireObject(*it, here);
        for (const auto& [pname, ptype] : it->items()) {
            AnimationLibrary::Parameter p;
            p.name = pname;
            p.hash = AnimationLibrary::Hash(pname);
            // A type that is not a string turns into an empty one, matches none of the names and
            // ends in the same error as a wrong name.
            const std::string t = ptype.is_string() ? ptype.get<std::string>() : std::string();
            if (t == "Float") p.type = AnimationLibrary::ParameterType::Float;
            else if (t == "Bool") p.type = AnimationLibrary::ParameterType::Bool;
            else if (t == "Trigger") p.type = AnimationLibrary::ParameterType::Trigger;
            else (here / pname).Fail("expected \"Float\", \"Bool\" or \"Trigger\"");
            c.parameters.push_back(std::move(p));
        }
    }
    // A negative fade time is raised to 0; a missing one keeps the default.
    if (auto it = v.find("FadeTime"); it != v.end()) c.fadeTime = std::max(0.0f, ReadFloat(*it, at / "FadeTime"));
    auto it = v.find("States");
    // Fail does not return, so the loop below can rely on a real, non-empty array.
    if (it == v.end() || !it->is_array() || it->empty()) (at / "States").Fail("expected a list of at least one state");
    for (size_t i = 0; i < it->size(); ++i) {
        const Place here = at / ("States/" + std::to_string(i));
        const json& s = RequireObject((*it)[i], here);
        AnimationLibrary::State state;
        if (!s.contains("Name") || !s["Name"].is_string()) (here / "Name").Fail("expected the state's name");
        state.name = s["Name"].get<std::string>();
        // When is optional; a state without it gets an empty condition list.
        if (auto w = s.find("When"); w != s.end()) {
            if (!w->is_array()) (here / "When").Fail("expected a list of conditions");
            for (size_t k = 0; k < w->size(); ++k) {
                const Place cond = here / ("When/" + std::to_string(k));
                const json& cj = RequireObject((*w)[k], cond);
                if (!cj.contains("Parameter") || !cj["Parameter"].is_string()) (cond / "Parameter").Fail("expected a parameter name");
                AnimationLibrary::Condition condition;
                condition.parameterHash = AnimationLibrary::Hash(cj["Parameter"].get<std::string>());
                if (!hasParameter(condition.parameterHash)) (cond / "Parameter").Fail("not a parameter of the controller");
                // The first key found in the order Above, Below, Is decides the test, and only the
                // first two carry a threshold. Is must be a real boolean: the string "true" ends
                // in the error below.
                if (cj.contains("Above")) {
                    condition.test = AnimationLibrary::Condition::Test::Above;
                    condition.threshold = ReadFloat(cj["Above"], cond / "Above");
                } else if (cj.contains("Below")) {
                    condition.test = AnimationLibrary::Condition::Test::Below;
                    condition.threshold = ReadFloat(cj["Below"], cond / "Below");
                } else if (cj.contains("Is") && cj["Is"].is_boolean()) {
                    condition.test = cj["Is"].get<bool>() ? AnimationLibrary::Condition::Test::IsTrue
                                                          : AnimationLibrary::Condition::Test::IsFalse;
                } else {
                    cond.Fail("expected \"Above\", \"Below\" or \"Is\"");
                }
                state.when.push_back(condition);
            }
        }
        c.states.push_back(std::move(state));
    }
    if (auto a = v.find("Actions"); a != v.end()) {
        if (!a->is_array()) (at / "Actions").Fail("expected a list of actions");
        for (size_t i = 0; i < a->size(); ++i) {
            const Place here = at / ("Actions/" + std::to_string(i));
            const json& aj = RequireObject((*a)[i], here);
            if (!aj.contains("Name") || !aj["Name"].is_string()) (here / "Name").Fail("expected the action's name");
            if (!aj.contains("Trigger") || !aj["Trigger"].is_string()) (here / "Trigger").Fail("expected a trigger name");
            AnimationLibrary::Action action;
            action.name = aj["Name"].get<std::string>();
            action.triggerHash = AnimationLibrary::Hash(aj["Trigger"].get<std::string>());
            if (!hasParameter(action.triggerHash)) (here / "Trigger").Fail("not a parameter of the controller");
            if (aj.contains("Duration")) action.duration = ReadFloat(aj["Duration"], here / "Duration");
            // Tested whether or not the key was given, so the default has to be above 0 too.
            if (!(action.duration > 0.0f)) (here / "Duration").Fail("must be above 0");
            c.actions.push_back(std::move(action));
        }
    }
    return c;
}

}  // namespace

// 32-bit FNV-1a: each byte is mixed in by exclusive or, then multiplied, with unsigned arithmetic
// wrapping at 32 bits. The cast to uint8_t gives names with non-ASCII bytes the same hash whether
// char is signed or not. The result is returned as int, so about half of all hashes are negative;
// a negative value is not an error.
int AnimationLibrary::Hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char ch : name) {
        h ^= static_cast<uint8_t>(ch);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// A missing file is normal and leaves the library empty without a message. A file that is present
// but refused is logged, and as Load changes nothing on failure the library is empty then too.
AnimationLibrary::AnimationLibrary(const Runtime& runtime) {
    const auto file = runtime.DataDir() / "ProjectSettings" / "Animations.json";
    if (!std::filesystem::exists(file)) return;
    try {
        LoadFile(file);
    } catch (const DataError& e) {
        Debug::LogError(e.what());
    }
}

// The library is created on the first call for a runtime, so that is when the project file is read
// and a faulty one reported. Later calls return the same instance.
AnimationLibrary& AnimationLibrary::Of(Runtime& runtime) {
    if (auto* library = runtime.GetSystem<AnimationLibrary>()) return *library;
    return runtime.AddSystem<AnimationLibrary>(runtime);
}

void AnimationLibrary::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    Load(text.str(), file.string());
}

// Replaces the whole content or nothing: each throw comes before the first member is assigned.
// Sections left out of the text become empty lists; they do not keep what an earlier load had put
// there.
void AnimationLibrary::Load(std::string_view jsonText, const std::string& sourceName) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        throw DataError(sourceName + ": not valid JSON: " + e.what());
    }
    const Place top{sourceName, ""};
    RequireObject(root, top);
    std::vector<Controller> newControllers;
    std::vector<Set> newSets;
    std::vector<Clip> newClips;
    // Unknown sections are refused before any section is read, so a misspelt "Clip" is reported
    // and does not silently drop all clips.
    for (const auto& [key, value] : root.items()) {
        if (key != "Controllers" && key != "Sets" && key != "Clips") (top / key).Fail("unknown key");
    }
    if (auto it = root.find("Controllers"); it != root.end()) {
        RequireObject(*it, top / "Controllers");
        newControllers.reserve(it->size());  // sets point into this list: it must not move
        for (const auto& [name, value] : it->items())
            newControllers.push_back(ReadController(name, value, top / ("Controllers/" + name)));
    }
    if (auto it = root.find("Sets"); it != root.end()) {
        RequireObject(*it, top / "Sets");
        for (const auto& [name, value] : it->items()) {
            const Place at = top / ("Sets/" + name);
            RequireObject(value, at);
            Set set;
            set.name = name;
            if (!value.contains("Controller") || !value["Controller"].is_string()) (at / "Controller").Fail("expected a controller name");
            const std::string controllerName = value["Controller"].get<std::string>();
            for (const auto& c : newControllers)
                if (c.name == controllerName) set.controller = &c;
            if (!set.controller) (at / "Controller").Fail("no controller '" + controllerName + "'");
            const Controller& controller = *set.controller;
            // The pose lists run parallel to the controller's lists: statePoses[i] belongs to
            // states[i] and actionPoses[i] to actions[i]. For a set without Poses the inner lists
            // stay empty, as do its bones.
            set.statePoses.assign(controller.states.size(), {});
            set.actionPoses.assign(controller.actions.size(), {});
            if (auto poses = value.find("Poses"); poses != value.end()) {
                RequireObject(*poses, at / "Poses");
                // First pass: the bones every pose of the set names, in order of appearance.
                for (const auto& [poseName, bones] : poses->items()) {
                    RequireObject(bones, at / ("Poses/" + poseName));
                    for (const auto& [bone, motion] : bones.items())
                        if (std::find(set.bones.begin(), set.bones.end(), bone) == set.bones.end()) set.bones.push_back(bone);
                }
                // Each pose gets one slot per bone of the set, which is why all bones are gathered
                // first. If Idle names Arm and Head but Run only Arm, the bones are Arm and Head,
                // and Run keeps a default Motion in slot 1.
                for (auto& p : set.statePoses) p.assign(set.bones.size(), Motion{});
                for (auto& p : set.actionPoses) p.assign(set.bones.size(), Motion{});
                for (const auto& [poseName, bones] : poses->items()) {
                    std::vector<Motion>* target = nullptr;
                    for (size_t i = 0; i < controller.states.size(); ++i)
                        if (controller.states[i].name == poseName) target = &set.statePoses[i];
                    for (size_t i = 0; i < controller.actions.size(); ++i)
                        if (controller.actions[i].name == poseName) target = &set.actionPoses[i];
                    const Place posePlace = at / ("Poses/" + poseName);
                    // A pose has to match a state or action of the controller by its exact name;
                    // anything else is refused.
                    if (!target) posePlace.Fail("no state or action of that name in '" + controllerName + "'");
                    for (const auto& [bone, motion] : bones.items()) {
                        // The search cannot miss, since the first pass collected every bone of
                        // these same poses; the index is therefore within the pose's list.
                        const size_t index = static_cast<size_t>(
                            std::find(set.bones.begin(), set.bones.end(), bone) - set.bones.begin());
                        (*target)[index] = ReadMotion(motion, posePlace / bone, false);
                    }
                }
            }
            newSets.push_back(std::move(set));
        }
    }
    if (auto it = root.find("Clips"); it != root.end()) {
        RequireObject(*it, top / "Clips");
        for (const auto& [name, value] : it->items()) {
            const Place at = top / ("Clips/" + name);
            Clip clip;
            clip.name = name;
            // Also refuses a clip that is not an object, so the lookups of Duration and Decay
            // below work on a checked value.
            clip.motion = ReadMotion(value, at, true);
            if (value.contains("Duration")) clip.duration = ReadFloat(value["Duration"], at / "Duration");
            // Covers the default as well as a given value.
            if (!(clip.duration > 0.0f)) (at / "Duration").Fail("must be above 0");
            if (value.contains("Decay")) {
                if (!value["Decay"].is_boolean()) (at / "Decay").Fail("expected true or false");
                clip.decay = value["Decay"].get<bool>();
            }
            newClips.push_back(std::move(clip));
        }
    }
    // Moving a vector hands over its storage, so the controllers stay at the same addresses and
    // the pointers held by the new sets remain valid. Copying the list here would leave them
    // pointing into the local one, which dies on return.
    controllers = std::move(newControllers);
    sets = std::move(newSets);
    clips = std::move(newClips);
    // Changes only after a successful load, so comparing it with a remembered value shows that
    // pointers obtained earlier are out of date.
    ++generation;
}

// Returns null when no set has that name. The pointer leads into the library's own list and holds
// only until the next successful Load.
const AnimationLibrary::Set* AnimationLibrary::FindSet(std::string_view name) const {
    for (const auto& s : sets)
        if (s.name == name) return &s;
    return nullptr;
}

// Works like FindSet, with the same null result and the same limit on the pointer's life.
const AnimationLibrary::Clip* AnimationLibrary::FindClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace Engine
