#pragma once
#include <array>
#include <string>
#include <utility>

#include "engine/core/Ref.h"
#include "engine/core/FieldVisitor.h"

namespace Engine {

class SceneObject;

enum class CallArgument : int { None, Bool, Int, Float, String };

constexpr auto EnumNames(CallArgument) {
    return std::array{std::pair{CallArgument::None, "None"}, std::pair{CallArgument::Bool, "Bool"},
                      std::pair{CallArgument::Int, "Int"}, std::pair{CallArgument::Float, "Float"},
                      std::pair{CallArgument::String, "String"}};
}

// A call written in a layout file: "when clicked, call Method on the Component of Target" with
// at most one argument. Component is a type name registered with THICKET_UI_ACTION (UiActions.h),
// or "SceneObject" for the object's own SetActive(bool).
//   { "Target": "Panels/Menu", "Component": "SceneObject", "Method": "SetActive",
//     "Argument": "Bool", "Bool": false }
struct PersistentCall {
    Ref<SceneObject> Target;
    std::string Component;
    std::string Method;
    CallArgument Argument = CallArgument::None;
    bool Bool = false;
    int Int = 0;
    float Float = 0.0f;
    std::string String;

    void VisitFields(FieldVisitor& v);
};

}  // namespace Engine
