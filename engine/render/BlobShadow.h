#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {

class MeshRenderer;

// A soft dark disc on the ground under its object: the cheap shadow of characters and props.
// It sits at GroundHeight below wherever the object is, whatever the object's height.
class BlobShadow : public Component {
public:
    float Radius = 0.5f;     // world units
    float Opacity = 0.45f;   // darkness at the centre, 0..1
    float GroundHeight = 0.02f;
    // Fades and hides with this renderer (the model's root renderer), when set.
    Ref<MeshRenderer> FadeWith;

    // Darkness actually drawn, 0 when hidden.
    float DrawnOpacity() const;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int registryIndex = -1;
};

}  // namespace Engine
