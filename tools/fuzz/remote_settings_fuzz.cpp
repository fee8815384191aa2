// Fuzz target: remote settings documents as a server (or someone in between) may send them.
// Besides not crashing, the parser must agree with a reference JSON parser: every document
// the reference reads as an object is accepted with the same members and values, unless it
// nests deeper than our limit.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/services/RemoteSettingsDocument.h"

namespace {

using Engine::RemoteSettingsDocument;
using Engine::RemoteValue;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Compare(const nlohmann::json& expected, const RemoteValue& value) {
    using Kind = RemoteValue::Kind;
    switch (expected.type()) {
        case nlohmann::json::value_t::string: Check(value.Type == Kind::String && value.String == expected.get<std::string>()); break;
        case nlohmann::json::value_t::boolean: Check(value.Type == Kind::Bool && value.Bool == expected.get<bool>()); break;
        case nlohmann::json::value_t::number_integer:
            Check(value.Type == Kind::Integer && value.Integer == expected.get<int64_t>());
            break;
        case nlohmann::json::value_t::number_unsigned: {
            const auto u = expected.get<uint64_t>();
            if (u <= static_cast<uint64_t>(INT64_MAX))
                Check(value.Type == Kind::Integer && static_cast<uint64_t>(value.Integer) == u);
            else
                Check(value.Type == Kind::Number && value.Number == static_cast<double>(u));
            break;
        }
        case nlohmann::json::value_t::number_float: {
            const double d = expected.get<double>();
            Check(value.Type == Kind::Number || value.Type == Kind::Integer);
            // Both round correctly; below the normal range one side may flush to zero.
            Check(value.Number == d || (std::fabs(d) < 1e-300 && std::fabs(value.Number) < 1e-300));
            break;
        }
        default: Check(value.Type == Kind::Other); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto document = RemoteSettingsDocument::Parse(bytes, &error);
    if (document) {
        for (const auto& key : document->Keys()) {
            int i;
            float f;
            bool b;
            std::string s;
            const auto ri = document->ReadInt(key, i);
            const auto rf = document->ReadFloat(key, f);
            document->ReadBool(key, b);
            document->ReadString(key, s, 64);
            if (ri == RemoteSettingsDocument::ReadResult::Ok) Check(rf == RemoteSettingsDocument::ReadResult::Ok);
            if (rf == RemoteSettingsDocument::ReadResult::Ok) Check(std::isfinite(f));
        }
    } else {
        Check(!error.empty());
    }

    // The reference stops reading at a NUL byte (end of a C string); we refuse anything after
    // the object, so only inputs without one are compared.
    if (bytes.find('\0') != std::string_view::npos) return 0;
    const auto reference = nlohmann::json::parse(bytes, nullptr, false);
    if (reference.is_discarded() || !reference.is_object()) return 0;
    if (!document) {
        Check(error.find("nested too deeply") != std::string::npos);
        return 0;
    }
    Check(document->Size() == reference.size());
    for (auto it = reference.begin(); it != reference.end(); ++it) {
        const RemoteValue* value = document->Find(it.key());
        Check(value != nullptr);
        Compare(it.value(), *value);
    }
    return 0;
}
