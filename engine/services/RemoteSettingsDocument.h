#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/RemoteValue.h"

namespace Engine {

// A remote settings document: one JSON object whose members are the settings
//   { "CrossbowDamage": 40, "TommyGunFireRate": 0.25, "BobFireImmunity": true }
// The bytes come from the network, so the parser is strict JSON (RFC 8259, UTF-8 checked,
// nesting limited) with one allowance: the tokens NaN, Infinity and -Infinity that some
// servers emit are read as "not finite" values of their key instead of failing the whole
// document. A member whose value is not usable (wrong type, not finite, too large) makes only
// that key read as its default; a document that is not JSON, or not an object, is refused.
class RemoteSettingsDocument {
public:
    static constexpr int MaxDepth = 64;
    static constexpr std::size_t DefaultMaxStringBytes = 64u << 10;

    enum class ReadResult { Ok, Missing, WrongType, NotFinite, TooLarge };

    // Nothing (and `error` set when given) when the bytes are not a JSON object.
    static std::optional<RemoteSettingsDocument> Parse(std::string_view bytes, std::string* error = nullptr);

    // Integers: an integral number in the 32-bit range. Floats: a finite number within the
    // float range. Bools: true or false. Strings: a string of at most `maxBytes` bytes.
    // `out` is written only on Ok.
    ReadResult ReadInt(std::string_view key, int& out) const;
    ReadResult ReadFloat(std::string_view key, float& out) const;
    ReadResult ReadBool(std::string_view key, bool& out) const;
    ReadResult ReadString(std::string_view key, std::string& out, std::size_t maxBytes = DefaultMaxStringBytes) const;

    const RemoteValue* Find(std::string_view key) const;
    std::size_t Size() const { return values.size(); }
    std::vector<std::string> Keys() const;

    static const char* Describe(ReadResult result);

private:
    friend class RemoteSettingsParser;
    std::map<std::string, RemoteValue, std::less<>> values;
};

}  // namespace Engine
