#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Matrix4x4.h"

namespace Engine {

class Runtime;

// A view of the scene from its object's position along its forward direction.
//
// Screen positions are in pixels of the drawable area with the origin at the top left and y
// growing downward, the same convention as pointer events and the user interface. The pixel
// size comes from the window (1280 x 720 until a window reports its size).
class Camera : public Component {
public:
    // Vertical field of view in degrees (perspective).
    float FieldOfView = 50.0f;
    float NearClip = 0.3f;
    float FarClip = 300.0f;
    static constexpr ::Engine::Color DefaultClearColor{0.53f, 0.70f, 0.80f, 1};
    ::Engine::Color ClearColor = DefaultClearColor;
    bool Orthographic = false;
    // Half the visible height in world units (orthographic).
    float OrthographicSize = 10.0f;
    // Distant surfaces fade into the clear colour between these distances (world units), so the
    // edge of the world melts into the sky; FogEnd <= FogStart turns it off.
    float FogStart = 35.0f;
    float FogEnd = 120.0f;
    // Empty: the camera draws on the screen. A name: it draws into the picture of that name
    // (TextureWidth x TextureHeight pixels, clear colour with its alpha) which an interface image
    // shows by naming it as its sprite; such a camera is never the main camera.
    std::string TargetTexture;
    int TextureWidth = 512;
    int TextureHeight = 512;

    // The main camera: the first enabled camera tagged "MainCamera", else the first enabled
    // camera; null when there is none. Callers that need it every frame keep the result.
    static Camera* Main(const Runtime& runtime);

    void SetPixelSize(int width, int height);
    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }
    float Aspect() const { return static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight); }

    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix() const;

    // Projects a world point to screen pixels; false (and `screenPixels` untouched) when the
    // point is not in front of the camera's near plane.
    bool WorldToScreen(Vector3 world, Vector2& screenPixels) const;
    // The ray from the camera through a screen pixel: its start on the near plane and its unit
    // direction in world space.
    void ScreenPointToRay(Vector2 screenPixels, Vector3& origin, Vector3& direction) const;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int registryIndex = -1;
    int pixelWidth = 1280;
    int pixelHeight = 720;
};

}  // namespace Engine
