#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/physics/PhysicsMaterialCombine.h"

namespace Engine {

// Surface properties of a collider: how much it bounces and how much it grips. Shared between
// colliders (std::shared_ptr); loaded by resource path with
//     runtime.Resources().LoadAsset<PhysicsMaterial>("Materials\\Bouncy")
// from a JSON file <data>/Resources/Materials/Bouncy.physicsMaterial:
//     {"Bounciness": 1, "DynamicFriction": 0, "StaticFriction": 0,
//      "BounceCombine": "Maximum", "FrictionCombine": "Minimum"}
// Missing keys keep the defaults below; unknown keys and values out of range are rejected.
// A collider without a material behaves as one with the defaults.
class PhysicsMaterial {
public:
    static constexpr const char* FileExtension = ".physicsMaterial";

    std::string Name;               // the file's stem ("Bouncy"), for messages
    float Bounciness = 0;           // 0: no bounce, 1: leaves at the speed it came (0..1)
    float DynamicFriction = 0.6f;   // friction while sliding (0 and up)
    float StaticFriction = 0.6f;    // kept for data files; the solver uses one coefficient, the dynamic one
    PhysicsMaterialCombine BounceCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine FrictionCombine = PhysicsMaterialCombine::Average;

    // Throws DataError naming the file and the key.
    static std::shared_ptr<PhysicsMaterial> LoadFromFile(const std::filesystem::path& file);

    // The value two materials give together (null stands for the defaults).
    static float CombinedBounciness(const PhysicsMaterial* a, const PhysicsMaterial* b);
    static float CombinedFriction(const PhysicsMaterial* a, const PhysicsMaterial* b);
    static float Combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB);
};

// A material field in a data file is the material's resource path ("Materials\\Bouncy") or null;
// a clone shares its original's material.
namespace FieldDetail {
template <>
struct Ops<std::shared_ptr<PhysicsMaterial>> {
    static const FieldOps table;
};
}  // namespace FieldDetail

}  // namespace Engine
