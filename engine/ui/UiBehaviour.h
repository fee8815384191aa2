#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace Engine {

// What an engine widget component is, so the layout and the painter can sort an object's
// components with one cast each instead of one per widget type.
enum class UiKind : uint8_t {
    RectTransform,
    Canvas,
    RectMask,
    LayoutGroup,
    Image,
    Text,
    Button,
    Slider,
    ScrollView,
    InputField,
    Joystick,
    NavigationScope,
};

// Base of the engine's widget components (types derived from them keep their base's kind).
class UiBehaviour : public Component {
public:
    UiKind Kind() const { return kind; }

protected:
    explicit UiBehaviour(UiKind k) : kind(k) {}

private:
    UiKind kind;
};

}  // namespace Engine
