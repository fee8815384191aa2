#pragma once
#include <cstdint>
#include <string>

namespace Engine {

// One value of a remote settings document, as the document wrote it.
struct RemoteValue {
    enum class Kind {
        Integer,    // a number written without fraction or exponent that fits 64 bits
        Number,     // any other finite number
        Bool,
        String,
        NotFinite,  // NaN, Infinity, -Infinity, or a number too large for a double
        Other,      // null, an array or an object: never a setting's value
    };

    Kind Type = Kind::Other;
    int64_t Integer = 0;
    double Number = 0;  // also set for Integer
    bool Bool = false;
    std::string String;
};

}  // namespace Engine
