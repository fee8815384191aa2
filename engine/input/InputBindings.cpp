/*
 * Turns the JSON text of the input bindings into an InputBindings value. Load reads the file and
 * passes its text to Parse, which walks the document with a Reader; each Reader method checks and
 * converts one kind of value and is given the path of the entry it reads. The first mistake the
 * Reader finds throws a DataError, so the caller gets no half-filled bindings. Entries that are
 * left out keep the defaults of the structs.
 */
#include "engine/input/InputBindings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Exceptions.h"

namespace Engine {

using nlohmann::json;

namespace {

struct Reader {
    // Held by reference, so the string must outlive the Reader, as Parse's own argument does.
    const std::string& source;

    // An empty where stands for the document itself and is left out. With source "Input.json" and
    // where "Buttons.Fire.Keys[0]" the message starts "Input.json: Buttons.Fire.Keys[0]: ". Being
    // noreturn lets Mouse and Axis end in this call without returning a value.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw DataError(source + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // Refusing unknown keys catches a misspelt "Key", which would otherwise leave a binding
    // silently empty. It also establishes that the value is an object before the callers look up
    // keys in it.
    void OnlyKeys(const json& object, const std::string& where, std::initializer_list<const char*> allowed) const {
        if (!object.is_object()) Fail(where, "expected an object");
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (const char* a : allowed) known = known || key == a;
            if (!known) Fail(where, "unknown entry '" + key + "'");
        }
    }

    float Number(const json& v, const std::string& where, float lo, float hi) const {
        if (!v.is_number()) Fail(where, "expected a number");
        const double d = v.get<double>();
        // The range is tested on the double, before narrowing, so a huge value such as 1e300 is
        // refused rather than converted to float.
        if (!std::isfinite(d) || d < lo || d > hi)
            Fail(where, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return static_cast<float>(d);
    }

    std::vector<std::string> Names(const json& v, const std::string& where) const {
        if (!v.is_array()) Fail(where, "expected a list of names");
        std::vector<std::string> out;
        for (size_t i = 0; i < v.size(); ++i) {
            // An event carries its name in a 32-byte buffer, so 31 bytes and the closing zero are
            // the most that fit. An empty list is accepted and binds nothing.
            if (!v[i].is_string() || v[i].get<std::string>().empty() || v[i].get<std::string>().size() >= 32)
                Fail(where + "[" + std::to_string(i) + "]", "expected a name of 1 to 31 characters");
            out.push_back(v[i].get<std::string>());
        }
        return out;
    }

    // Matched by exact case, unlike key names, which the input system compares ignoring case.
    MouseButton Mouse(const std::string& name, const std::string& where) const {
        if (name == "Left") return MouseButton::Left;
        if (name == "Right") return MouseButton::Right;
        if (name == "Middle") return MouseButton::Middle;
        Fail(where, "unknown mouse button '" + name + "' (Left, Right, Middle)");
    }

    GamepadAxis Axis(const json& v, const std::string& where) const {
        if (!v.is_string()) Fail(where, "expected a gamepad axis name");
        const std::string name = v.get<std::string>();
        static const std::pair<const char*, GamepadAxis> axes[] = {
            {"LeftX", GamepadAxis::LeftX},           {"LeftY", GamepadAxis::LeftY},
            {"RightX", GamepadAxis::RightX},         {"RightY", GamepadAxis::RightY},
            {"TriggerLeft", GamepadAxis::TriggerLeft}, {"TriggerRight", GamepadAxis::TriggerRight}};
        for (const auto& [n, a] : axes)
            if (name == n) return a;
        Fail(where, "unknown gamepad axis '" + name + "' (LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight)");
    }

    ButtonBinding Button(const json& v, const std::string& where) const {
        OnlyKeys(v, where, {"Keys", "Mouse", "GamepadButtons", "GamepadAxes"});
        ButtonBinding b;
        // v is const, and operator[] on a const json requires the key to exist, hence the contains
        // test before each lookup.
        if (v.contains("Keys")) b.Keys = Names(v["Keys"], where + ".Keys");
        if (v.contains("Mouse")) {
            const auto names = Names(v["Mouse"], where + ".Mouse");
            for (size_t i = 0; i < names.size(); ++i)
                b.MouseButtons.push_back(Mouse(names[i], where + ".Mouse[" + std::to_string(i) + "]"));
        }
        if (v.contains("GamepadButtons")) b.GamepadButtons = Names(v["GamepadButtons"], where + ".GamepadButtons");
        if (v.contains("GamepadAxes")) {
            const json& list = v["GamepadAxes"];
            if (!list.is_array()) Fail(where + ".GamepadAxes", "expected a list of gamepad axes");
            for (size_t i = 0; i < list.size(); ++i)
                b.GamepadAxes.push_back(Axis(list[i], where + ".GamepadAxes[" + std::to_string(i) + "]"));
        }
        return b;
    }

    AxisBinding AxisEntry(const json& v, const std::string& where) const {
        OnlyKeys(v, where, {"Up", "Down", "Left", "Right", "GamepadX", "GamepadY", "InvertGamepadY"});
        AxisBinding a;
        if (v.contains("Up")) a.Up = Button(v["Up"], where + ".Up");
        if (v.contains("Down")) a.Down = Button(v["Down"], where + ".Down");
        if (v.contains("Left")) a.Left = Button(v["Left"], where + ".Left");
        if (v.contains("Right")) a.Right = Button(v["Right"], where + ".Right");
        if (v.contains("GamepadX")) a.GamepadX = Axis(v["GamepadX"], where + ".GamepadX");
        if (v.contains("GamepadY")) a.GamepadY = Axis(v["GamepadY"], where + ".GamepadY");
        if (v.contains("InvertGamepadY")) {
            if (!v["InvertGamepadY"].is_boolean()) Fail(where + ".InvertGamepadY", "expected true or false");
            a.InvertGamepadY = v["InvertGamepadY"].get<bool>();
        }
        return a;
    }
};

}  // namespace

InputBindings InputBindings::Parse(std::string_view text, const std::string& source) {
    const Reader r{source};
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // Turned into a DataError, the type the InputSystem constructor catches, with the source
        // name in front.
        r.Fail("", std::string("not valid JSON: ") + e.what());
    }
    r.OnlyKeys(doc, "", {"GamepadDeadZone", "TriggerThreshold", "Axes", "Buttons"});
    InputBindings b;
    // The upper limit stays below 1 because GetGamepadAxis divides by 1 minus the dead zone.
    if (doc.contains("GamepadDeadZone")) b.GamepadDeadZone = r.Number(doc["GamepadDeadZone"], "GamepadDeadZone", 0.0f, 0.95f);
    if (doc.contains("TriggerThreshold"))
        b.TriggerThreshold = r.Number(doc["TriggerThreshold"], "TriggerThreshold", 0.01f, 1.0f);
    if (doc.contains("Axes")) {
        if (!doc["Axes"].is_object()) r.Fail("Axes", "expected an object of named axes");
        for (const auto& [name, value] : doc["Axes"].items()) b.Axes[name] = r.AxisEntry(value, "Axes." + name);
    }
    if (doc.contains("Buttons")) {
        if (!doc["Buttons"].is_object()) r.Fail("Buttons", "expected an object of named buttons");
        for (const auto& [name, value] : doc["Buttons"].items()) b.Buttons[name] = r.Button(value, "Buttons." + name);
    }
    // Axes and buttons share one set of names: HasAction looks through both, so a name used twice
    // would be ambiguous.
    for (const auto& [name, axis] : b.Axes)
        if (b.Buttons.count(name)) r.Fail("Axes." + name, "the name is also a button");
    return b;
}

InputBindings InputBindings::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string() + ": the input bindings cannot be read");
    // An empty file gives an empty string, which Parse refuses as invalid JSON.
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

}  // namespace Engine
