#pragma once
#include <string>

#include "engine/core/FieldVisitor.h"

namespace Engine {

// One named float of a material beyond its colour (for example "_Glow").
struct MaterialProperty {
    std::string Name;
    float Value = 0;

    void VisitFields(FieldVisitor& v) {
        v("Name", Name);
        v("Value", Value);
    }
};

}  // namespace Engine
