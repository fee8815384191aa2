/*
 * Calls component methods by name through a table keyed on type and method. Register fills the
 * table with invokers, and Invoke checks the target, the name and the argument kind in that order
 * before trying the target's components. SceneObject's SetActive is handled apart, without a table
 * entry.
 */
#include "engine/ui/UiActions.h"

#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace Engine {

namespace {

struct Action {
    CallArgument argument;
    UiActions::Invoker invoker;
};

// Filled by static initialisers before main and only read afterwards.
std::map<std::pair<std::string, std::string>, Action, std::less<>>& Table() {
    // Built on first use, so static initialisers in other source files can register whatever order
    // they run in.
    static std::map<std::pair<std::string, std::string>, Action, std::less<>> table;
    return table;
}

const char* ArgumentName(CallArgument a) {
    switch (a) {
        case CallArgument::None: return "no argument";
        case CallArgument::Bool: return "a bool";
        case CallArgument::Int: return "an int";
        case CallArgument::Float: return "a float";
        case CallArgument::String: return "a string";
    }
    return "?";
}

}  // namespace

bool UiActions::Register(std::string_view type, std::string_view method, CallArgument argument, Invoker invoker) {
    // Registering the same pair again replaces the earlier entry. The constant true gives
    // THICKET_UI_ACTION a value to initialise its static with.
    Table()[{std::string(type), std::string(method)}] = Action{argument, std::move(invoker)};
    return true;
}

bool UiActions::IsRegistered(std::string_view type, std::string_view method) {
    if (type == "SceneObject") return method == "SetActive";
    return Table().count(std::pair{std::string(type), std::string(method)}) > 0;
}

bool UiActions::Invoke(const PersistentCall& call, std::string_view caller) {
    auto fail = [&](const std::string& why) {
        Debug::LogError(std::string(caller) + ": cannot call " + call.Component + "." + call.Method + ": " + why);
        return false;
    };
    SceneObject* target = call.Target.Get();
    if (!target) return fail("the target object is missing");
    if (call.Component == "SceneObject") {
        if (call.Method != "SetActive") return fail("a scene object offers only SetActive");
        if (call.Argument != CallArgument::Bool) return fail("SetActive takes a bool");
        target->SetActive(call.Bool);
        return true;
    }
    auto it = Table().find(std::pair{call.Component, call.Method});
    if (it == Table().end()) return fail("no such UI action (THICKET_UI_ACTION)");
    // Invokers made by RegisterMethod read the call's field for their own kind without checking
    // it, so a mismatch has to stop here.
    if (it->second.argument != call.Argument)
        return fail(std::string("it takes ") + ArgumentName(it->second.argument) + ", the call gives " +
                    ArgumentName(call.Argument));
    for (size_t i = 0; i < target->ComponentCount(); ++i) {
        Component* c = target->ComponentAt(i);
        if (!c || c->IsDestroyed()) continue;
        // The invoker's cast decides the match, so a component derived from the registered type
        // also accepts, and the first to accept ends the search.
        if (it->second.invoker(*c, call)) return true;
    }
    return fail("the object '" + target->Name() + "' has no " + call.Component);
}

}  // namespace Engine
