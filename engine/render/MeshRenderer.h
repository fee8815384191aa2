#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/MeshKind.h"

namespace Engine {

// Draws one procedural shape with its own material. Switching the component off
// (SetEnabled(false)) hides it; its state stays readable without a window.
//
// Size is in the object's local units: Box x/y/z; Sphere the diameters; Capsule, Cylinder and
// Cone the diameter in x (and z) and the height in y; Plane x by z; Ring and Disc the outer
// diameter in x (and z). A Ring's hole is InnerRatio of its outer diameter.
class MeshRenderer : public Component {
public:
    MeshKind Mesh = MeshKind::Box;
    Vector3 Size{1, 1, 1};
    // Offset of the shape from the object's origin, in the object's local space.
    Vector3 Center;
    int Segments = 16;
    float InnerRatio = 0.5f;
    ::Engine::Material Material;
    // A model built from several renderers fades as one: this renderer's drawn visibility is its
    // own "_Transparency" times that renderer's (and it is hidden while that one is switched
    // off). Usually the model's root renderer, which a fade component drives.
    Ref<MeshRenderer> FadeWith;

    // The visibility factor actually drawn, 0..1.
    float DrawnVisibility() const;
    // Whether the renderer would be drawn at all (enabled, active, visible through FadeWith).
    bool IsVisible() const;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int registryIndex = -1;
};

}  // namespace Engine
