/*
 * Supplies the field operations that copy, read and print a PositiveInt, with the range check made
 * while reading from JSON.
 */
#include "UI/PositiveInt.h"

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/ReadContext.h"

namespace Engine::FieldDetail {

namespace {

using Development::UI::PositiveInt;

void Copy(void* dst, const void* src, const CloneMap&) { *static_cast<PositiveInt*>(dst) = *static_cast<const PositiveInt*>(src); }

void Read(void* dst, const nlohmann::json& value, ReadContext& context) {
    // A value such as 3.0 is refused too, since the JSON library holds it as floating point.
    if (!value.is_number_integer()) context.Fail("expected a whole number, found " + value.dump());
    const long long v = value.get<long long>();
    // Checked while still a long long: 2147483648 would not fit the int it is narrowed to below.
    if (v < 1 || v > 2147483647LL) context.Fail("the number " + value.dump() + " must be from 1 to 2147483647");
    static_cast<PositiveInt*>(dst)->Value = static_cast<int>(v);
}

void Print(const void* src, std::string& out) { out += std::to_string(static_cast<const PositiveInt*>(src)->Value); }

}  // namespace

const FieldOps Ops<PositiveInt>::table{"positive int", &Copy, &Read, &Print};

}  // namespace Engine::FieldDetail
