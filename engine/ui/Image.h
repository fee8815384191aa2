#pragma once
#include <array>
#include <string>
#include <utility>

#include "engine/ui/Graphic.h"

namespace Engine {

enum class ImageType : int {
    Simple,
    // Only FillAmount of the image is drawn, as FillMethod says.
    Filled,
};
enum class FillMethod : int {
    // From the left edge to the right.
    Horizontal,
    // From the bottom edge up.
    Vertical,
    // Clockwise from twelve o'clock.
    Radial360,
};

constexpr auto EnumNames(ImageType) {
    return std::array{std::pair{ImageType::Simple, "Simple"}, std::pair{ImageType::Filled, "Filled"}};
}
constexpr auto EnumNames(FillMethod) {
    return std::array{std::pair{FillMethod::Horizontal, "Horizontal"}, std::pair{FillMethod::Vertical, "Vertical"},
                      std::pair{FillMethod::Radial360, "Radial360"}};
}

// A coloured rectangle, a picture or a drawn icon filling the widget's rectangle.
//
// Sprite: a resource path of a PNG file ("UI\\Icons\\Coin" is data/Resources/UI/Icons/Coin.png),
// tinted by Color. Icon: the name of an icon the UI draws itself (see UiIcons.h for the list),
// in Color; it wins over Sprite. Neither: a plain rectangle in Color, with rounded corners of
// CornerRadius canvas units. The object's rotation about its forward axis turns the drawing.
class Image : public Graphic {
public:
    Image() : Graphic(UiKind::Image) {}
    std::string Sprite;
    std::string Icon;
    ImageType Type = ImageType::Simple;
    FillMethod Method = FillMethod::Horizontal;
    // 0..1; values outside are drawn clamped.
    float FillAmount = 1.0f;
    float CornerRadius = 0.0f;
    // Keep the sprite's or icon's proportions inside the rectangle (centred).
    bool PreserveAspect = false;

    void VisitFields(FieldVisitor& v) override;
};

}  // namespace Engine
