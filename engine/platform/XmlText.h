#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/core/Exceptions.h"
#include "engine/core/TimeZone.h"

namespace Engine {

// The text forms of values in the stored XML records (XML Schema lexical forms, as the
// standard .NET-style serialiser writes them):
//   float     shortest decimal that reads back to the same value, "." as decimal mark:
//             4, 50, 12.75, 0.1, 1E-05, 1E+15; NaN, INF, -INF
//   int       plain decimal digits
//   bool      true / false
//   date-time 2024-05-01T13:45:12.1234567+03:00: local time with up to seven fractional
//             second digits (trailing zeros and a bare point dropped) and the local offset;
//             the minimum date is written 0001-01-01T00:00:00, without offset
//   enum      the member's name, from the ADL-found `EnumNames(E{})` table of
//             {value, name} pairs beside the enumeration
// Parsing accepts the XML Schema forms (surrounding white space included) and refuses
// anything else by returning false; it never throws.
class XmlText {
public:
    static std::string FormatFloatShortest(float value);
    static bool ParseFloat(std::string_view text, float& out);

    static std::string FormatInt(int64_t value);
    static bool ParseInt(std::string_view text, int& out);

    static std::string_view FormatBool(bool value) { return value ? "true" : "false"; }
    static bool ParseBool(std::string_view text, bool& out);

    static std::string FormatDateTime(const DateTime& value);
    // A time with an offset (or "Z") is converted to the local time of `zone`; a time without
    // one is taken as a local time already (the minimum date reads as DateTime::MinValue()).
    // False for anything that is not a valid date-time between the years 1 and 9999.
    static bool ParseDateTime(std::string_view text, const TimeZone& zone, DateTime& out);

    template <class E>
    static std::string_view FormatEnum(E value) {
        for (const auto& [member, name] : EnumNames(E{}))
            if (member == value) return name;
        throw ArgumentOutOfRangeException("value " + std::to_string(static_cast<long long>(value)) +
                                          " has no member name to write");
    }
    template <class E>
    static bool ParseEnum(std::string_view text, E& out) {
        text = Trim(text);
        for (const auto& [member, name] : EnumNames(E{}))
            if (text == std::string_view(name)) {
                out = member;
                return true;
            }
        return false;
    }

    // Without XML white space (space, tab, line feed, carriage return) at either end.
    static std::string_view Trim(std::string_view text);
};

}  // namespace Engine
