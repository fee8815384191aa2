#pragma once
#include <string_view>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/math/Color.h"
#include "engine/render/MaterialProperty.h"

namespace Engine {

// The look of one renderer or projector. Every renderer owns its own instance (a value, not a
// shared asset), so changing one object's material never changes another's.
//
// Every material carries the visibility factor "_Transparency" (1 fully visible, 0 invisible;
// the standard shader multiplies the colour's alpha by it). A material whose factor or alpha is
// below 1 is drawn in the transparent pass, back to front.
struct Material {
    static constexpr std::string_view TransparencyProperty = "_Transparency";

    ::Engine::Color Color{1, 1, 1, 1};
    // Light the surface gives off by itself, added after lighting (alpha unused).
    ::Engine::Color Emission{0, 0, 0, 1};
    // Unlit surfaces show their colour as it is (markers, glowing bits).
    bool Unlit = false;
    std::vector<MaterialProperty> Floats;

    // Named floats; "_Transparency" is always present (clamped to 0..1 when drawn). Setting an
    // unknown name adds it; reading one gives 0, as the shader would see an unset uniform.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    float Visibility() const;
    bool IsTransparent() const { return Visibility() < 1.0f || Color.a < 1.0f; }

    void VisitFields(FieldVisitor& v) {
        v("Color", Color);
        v("Emission", Emission);
        v("Unlit", Unlit);
        v("_Transparency", transparency);
        v("Floats", Floats);
    }

private:
    float transparency = 1.0f;
};

}  // namespace Engine
