#pragma once
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/ProjectorShape.h"

namespace Engine {

// A shape drawn flat on the ground below its object, turned with the object's heading, like an
// orthographic decal projector pointing down.
//
// The projected area is a rectangle centred under the object: Size is half its length along the
// object's forward direction (the orthographic size) and AspectRatio its width over its length,
// both in world units. Within it:
//   Ring    a band whose outer edge lies at ShapeRadius x Size from the centre (an ellipse when
//           AspectRatio is not 1), BandWidth world units wide;
//   Circle  a filled disc of radius ShapeRadius x Size;
//   Outside the rectangle less a disc of radius ShapeRadius x Size, with a soft inner edge
//           BandWidth wide;
//   AimFan  a fan from an apex at FanStart of the length (0 = rear edge, 1 = front edge) out to
//           the front edge, as wide there as the rectangle, with a brighter outline BandWidth wide.
// The material's colour (and its "_Transparency") tints the shape.
class GroundProjector : public Component {
public:
    ProjectorShape Shape = ProjectorShape::Ring;
    float Size = 1.0f;
    float AspectRatio = 1.0f;
    float ShapeRadius = 1.0f;
    float BandWidth = 0.1f;
    float FanStart = 0.2f;
    float GroundHeight = 0.03f;
    ::Engine::Material Material;

    // Half-width and half-length of the projected rectangle in world units.
    float HalfWidth() const;
    float HalfLength() const;
    // The ring's or circle's outer radius along the forward direction, world units.
    float DrawnRadius() const;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int registryIndex = -1;
};

}  // namespace Engine
