#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/ui/PersistentCall.h"

namespace Engine {

// The methods that layout files may call from a button (PersistentCall). A method is made
// callable by name with THICKET_UI_ACTION(Type, Method) in Type's source file; it takes no
// argument or one bool, int, float or string.
class UiActions {
public:
    // Calls `call.Method` on the first component of the target object that accepts it (or the
    // object's SetActive). A missing target, an unknown method or the wrong kind of argument is
    // logged as an error (naming `caller`) and calls nothing.
    static bool Invoke(const PersistentCall& call, std::string_view caller);
    // Whether a type and method pair can be called (for checking layouts when they load).
    static bool IsRegistered(std::string_view type, std::string_view method);

    // Tries the component; false when it is not of the registered type.
    using Invoker = std::function<bool(Component&, const PersistentCall&)>;
    static bool Register(std::string_view type, std::string_view method, CallArgument argument, Invoker invoker);

    template <class T>
    static bool RegisterMethod(std::string_view type, std::string_view method, void (T::*fn)()) {
        return Register(type, method, CallArgument::None, [fn](Component& c, const PersistentCall&) {
            T* t = dynamic_cast<T*>(&c);
            if (t) (t->*fn)();
            return t != nullptr;
        });
    }
    template <class T, class A>
    static bool RegisterMethod(std::string_view type, std::string_view method, void (T::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        constexpr CallArgument kind = std::is_same_v<Plain, bool>          ? CallArgument::Bool
                                      : std::is_same_v<Plain, int>         ? CallArgument::Int
                                      : std::is_same_v<Plain, float>       ? CallArgument::Float
                                      : std::is_same_v<Plain, std::string> ? CallArgument::String
                                                                           : CallArgument::None;
        static_assert(kind != CallArgument::None, "a UI action takes no argument or one bool, int, float or string");
        return Register(type, method, kind, [fn](Component& c, const PersistentCall& call) {
            T* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            if constexpr (kind == CallArgument::Bool) (t->*fn)(call.Bool);
            if constexpr (kind == CallArgument::Int) (t->*fn)(call.Int);
            if constexpr (kind == CallArgument::Float) (t->*fn)(call.Float);
            if constexpr (kind == CallArgument::String) (t->*fn)(call.String);
            return true;
        });
    }
};

}  // namespace Engine

// Makes Type::Method callable from layout files as {"Component": "Type", "Method": "Method"}.
#define THICKET_UI_ACTION(Type, Method)                                                          \
    namespace {                                                                                  \
    [[maybe_unused]] const bool thicketUiAction_##Type##_##Method =                              \
        ::Engine::UiActions::RegisterMethod<Type>(#Type, #Method, &Type::Method);                \
    }
