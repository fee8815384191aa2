/*
 * Reads and writes a material's named floats, keeping the transparency factor in its own member
 * apart from the Floats list.
 */
#include "engine/render/Material.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace Engine {

void Material::SetFloat(std::string_view name, float value) {
    if (name == TransparencyProperty) {
        transparency = value;
        return;
    }
    // The first entry with the name wins, here and in GetFloat, so a later duplicate is not
    // reached.
    for (auto& p : Floats)
        if (p.Name == name) {
            p.Value = value;
            return;
        }
    Floats.push_back({std::string(name), value});
}

float Material::GetFloat(std::string_view name) const {
    if (name == TransparencyProperty) return transparency;
    for (const auto& p : Floats)
        if (p.Name == name) return p.Value;
    return 0.0f;
}

bool Material::HasProperty(std::string_view name) const {
    if (name == TransparencyProperty) return true;
    for (const auto& p : Floats)
        if (p.Name == name) return true;
    return false;
}

float Material::Visibility() const {
    // A NaN written by a broken fade reads as invisible rather than poisoning the blend.
    if (!(transparency == transparency)) return 0.0f;
    // Clamped only here: a stored 1.5 reads back as 1.5 from GetFloat but counts as 1.
    return Mathf::Clamp01(transparency);
}

}  // namespace Engine
