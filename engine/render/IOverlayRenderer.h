#pragma once

namespace Engine {

// Something drawn over the 3D scene with the window's OpenGL context (the user interface).
// The window calls AttachGraphics once its context is current, RenderOverlay every frame after
// the scene, and DetachGraphics before the context goes away.
class IOverlayRenderer {
public:
    virtual ~IOverlayRenderer() = default;
    virtual void AttachGraphics() = 0;
    virtual void DetachGraphics() = 0;
    virtual void RenderOverlay(int drawableWidth, int drawableHeight) = 0;
};

}  // namespace Engine
