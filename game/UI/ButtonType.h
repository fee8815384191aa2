#pragma once
#include <array>
#include <utility>

namespace Development::UI {

// Which click sound a button makes.
enum class ButtonType : int {
    Simple = 0,
    Switch = 1,
};

constexpr auto EnumNames(ButtonType) {
    return std::array{std::pair{ButtonType::Simple, "Simple"}, std::pair{ButtonType::Switch, "Switch"}};
}

}  // namespace Development::UI
