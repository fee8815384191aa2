#pragma once
#include <stdexcept>

namespace Engine {

// The window cannot be opened: no display, no OpenGL 3.3, shaders that do not build.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Engine
