/*
 * Loads surface materials from JSON, mixes the values of two touching colliders, and lets data
 * files hold a material as a field. Loading starts from a default material and overwrites the
 * fields whose keys appear; bad input ends in a DataError naming the file. The combining functions
 * put one shared default object in place of a null material, then choose a formula from the two
 * modes. The operations table at the end works on untyped pointers to shared pointers, and its
 * reader gets the material from the runtime's resources by path.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/core/ReadContext.h"

namespace Engine {

namespace {

// Names must match exactly, so "average" is refused; a value that is not a string ends in the same
// error.
PhysicsMaterialCombine ReadCombine(const nlohmann::json& value, const std::string& where) {
    if (value.is_string()) {
        // The value passed here only selects the EnumNames overload by its type.
        for (const auto& [mode, name] : EnumNames(PhysicsMaterialCombine{}))
            if (value.get<std::string>() == name) return mode;
    }
    throw DataError(where + " must be one of \"Average\", \"Minimum\", \"Multiply\", \"Maximum\"");
}

float ReadNumber(const nlohmann::json& value, const std::string& where, float lo, float hi) {
    if (!value.is_number()) throw DataError(where + " must be a number");
    // The range is checked as a double, before narrowing, so 1e300 is refused rather than
    // converted to a float that cannot hold it. Both ends are allowed.
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi)
        throw DataError(where + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<float>(v);
}

const PhysicsMaterial& Defaults() {
    static const PhysicsMaterial defaults;
    return defaults;
}

}  // namespace

std::shared_ptr<PhysicsMaterial> PhysicsMaterial::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot open the physics material");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file.string() + ": " + e.what());
    }
    if (!doc.is_object()) throw DataError(file.string() + ": a physics material is a JSON object");
    auto material = std::make_shared<PhysicsMaterial>();
    material->Name = file.stem().string();
    constexpr float Big = 1e6f;
    for (const auto& [key, value] : doc.items()) {
        const std::string where = file.string() + ": field '" + key + "'";
        if (key == "Bounciness")
            material->Bounciness = ReadNumber(value, where, 0.0f, 1.0f);
        else if (key == "DynamicFriction")
            material->DynamicFriction = ReadNumber(value, where, 0.0f, Big);
        else if (key == "StaticFriction")
            material->StaticFriction = ReadNumber(value, where, 0.0f, Big);
        else if (key == "BounceCombine")
            material->BounceCombine = ReadCombine(value, where);
        else if (key == "FrictionCombine")
            material->FrictionCombine = ReadCombine(value, where);
        else if (key.empty() || key[0] != '_')  // keys starting with '_' are comments
            throw DataError(where + " is not a physics material field");
    }
    return material;
}

float PhysicsMaterial::Combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB) {
    // The enumerators' numeric order is their priority, so renumbering them changes results. For
    // 0.2 with Average and 0.8 with Maximum, Maximum wins and gives 0.8.
    switch (std::max(modeA, modeB)) {
        case PhysicsMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicsMaterialCombine::Minimum: return std::min(a, b);
        case PhysicsMaterialCombine::Multiply: return a * b;
        case PhysicsMaterialCombine::Maximum: return std::max(a, b);
    }
    // Reached only by a mode value outside the four enumerators.
    return (a + b) * 0.5f;
}

// A null side brings the default mode as well as the default value: null beside bounciness 1 with
// Maximum gives max(0, 1) = 1.
float PhysicsMaterial::CombinedBounciness(const PhysicsMaterial* a, const PhysicsMaterial* b) {
    const PhysicsMaterial& ma = a ? *a : Defaults();
    const PhysicsMaterial& mb = b ? *b : Defaults();
    return Combine(ma.Bounciness, ma.BounceCombine, mb.Bounciness, mb.BounceCombine);
}

float PhysicsMaterial::CombinedFriction(const PhysicsMaterial* a, const PhysicsMaterial* b) {
    const PhysicsMaterial& ma = a ? *a : Defaults();
    const PhysicsMaterial& mb = b ? *b : Defaults();
    return Combine(ma.DynamicFriction, ma.FrictionCombine, mb.DynamicFriction, mb.FrictionCombine);
}

namespace FieldDetail {

namespace {
using MaterialPtr = std::shared_ptr<PhysicsMaterial>;

void CopyMaterial(void* dst, const void* src, const CloneMap&) {
    *static_cast<MaterialPtr*>(dst) = *static_cast<const MaterialPtr*>(src);
}

// The steps after each check rely on Fail not returning, since they use the string and the runtime
// without testing again.
void ReadMaterial(void* dst, const nlohmann::json& value, ReadContext& context) {
    auto& to = *static_cast<MaterialPtr*>(dst);
    if (value.is_null()) {
        to.reset();
        return;
    }
    if (!value.is_string()) context.Fail("a physics material is given by its resource path or null");
    if (!context.runtime) context.Fail("physics materials need a runtime to load from");
    const std::string path = value.get<std::string>();
    // Loading into a local keeps the field's old material until the new one is known to exist.
    MaterialPtr loaded;
    try {
        loaded = context.runtime->Resources().LoadAsset<PhysicsMaterial>(path);
    } catch (const DataError& e) {
        context.Fail(e.what());
    }
    if (!loaded) context.Fail("there is no physics material '" + path + "'");
    to = std::move(loaded);
}

// Prints the material's Name, not its resource path, so the output need not be readable back by
// ReadMaterial.
void PrintMaterial(const void* src, std::string& out) {
    const auto& from = *static_cast<const MaterialPtr*>(src);
    out += from ? "\"" + from->Name + "\"" : std::string("null");
}
}  // namespace

const FieldOps Ops<std::shared_ptr<PhysicsMaterial>>::table{"physics material", &CopyMaterial, &ReadMaterial,
                                                            &PrintMaterial};

}  // namespace FieldDetail

}  // namespace Engine
