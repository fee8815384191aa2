#pragma once
#include <span>
#include <string_view>

namespace Engine::UiIcons {

// The icons an Image can draw by name (Image::Icon), flat shapes in the image's colour, fitted
// into the centre square of the rectangle:
//   Circle Ring Plus Cross Check Heart Star Triangle Play ArrowLeft ArrowRight ArrowUp ArrowDown
//   Bolt Shield Coin Gem Lock Gear Pause Menu SoundOn SoundOff Clock Reload Crosshair Bullet Eye
//   EyeSlash Spinner Wall Home
std::span<const std::string_view> Names();
bool IsKnown(std::string_view name);

}  // namespace Engine::UiIcons
