/*
 * Converts floats, integers, booleans and date-times between their values and the text forms used
 * in the stored XML. Each parser trims the text, checks the whole of it and writes the result only
 * on success, so a refused text leaves the caller's value as it was. Numbers go through to_chars
 * and from_chars, which ignore the locale, so the decimal mark is a point on every machine.
 * Date-times are handled as wall-clock ticks plus an offset in minutes, and parsing moves them
 * into the caller's time zone.
 */
#include "engine/platform/XmlText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

constexpr int64_t TicksPerMinute = DateTime::TicksPerSecond * 60;
// 9999-12-31T23:59:59.9999999
constexpr int64_t MaxTicks = 3155378975999999999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` digits at `text[at]`.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
    // Checking the length here lets callers probe any position without testing the size first; a
    // short text simply fails.
    if (at + count > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be known to lie in 1 to 12, since it indexes the table; ParseDateTime
// tests it earlier in the same condition.
int DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

void AppendTwoDigits(std::string& out, int value) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

// The result is a view into the caller's characters, so it lives only as long as they do. Text
// made only of white space comes back empty.
std::string_view XmlText::Trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::string XmlText::FormatFloatShortest(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // The shortest digits that read back to the same float, then laid out the way the
    // stored files have always had them: plain decimals for ordinary magnitudes, an exponent
    // only for very large or very small ones.
    char buffer[64];
    // Scientific form gives one digit before the point, so digits and exponent can be split apart
    // and laid out again below. For example 12.75 gives "1.275e+01", that is digits "1275" and
    // exponent 1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const bool negative = text.front() == '-';
    const size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0)))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    // from_chars does not accept a leading plus, so it is stepped over; a minus is left in place
    // and makes the exponent negative.
    std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    std::string out;
    if (negative) out.push_back('-');
    // Exponents from -4 to 14 are written as plain decimals. So 0.00025 (exponent -4) stays plain,
    // while 0.00001 becomes 1E-05 and 1e15 becomes 1E+15.
    if (exponent > -5 && exponent < 15) {
        if (exponent >= 0) {
            // The integer part has one digit more than the exponent. 12.75 has exponent 1, so two
            // digits go before the point; 50 has the single digit "5" and is padded with one zero.
            const size_t integerDigits = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= integerDigits) {
                out += digits;
                out.append(integerDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, integerDigits);
                out.push_back('.');
                out += digits.substr(integerDigits);
            }
        } else {
            out += "0.";
            // The first significant digit stands at decimal place -exponent, so one zero fewer
            // goes before it: 0.00025 has exponent -4 and gets three zeros, then "25".
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out += digits.substr(1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits, hence 1E-05 and not 1E-5.
    if (magnitude < 10) out.push_back('0');
    out += std::to_string(magnitude);
    return out;
}

bool XmlText::ParseFloat(std::string_view text, float& out) {
    text = Trim(text);
    if (text == "NaN") {
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (text == "INF" || text == "+INF") {
        out = std::numeric_limits<float>::infinity();
        return true;
    }
    if (text == "-INF") {
        out = -std::numeric_limits<float>::infinity();
        return true;
    }
    // (+|-)? digits* (. digits*)? ((e|E) (+|-)? digits+)? with at least one mantissa digit.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++mantissaDigits;
    }
    // The scan by hand is needed because from_chars alone would also take words such as "inf" or
    // "nan" in any case, and would stop quietly after the "1" of "1e". Here the first has no
    // mantissa digit and the second no exponent digit, so both are refused.
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != text.size()) return false;
    // from_chars takes no leading '+'; it reads "5." and ".5" as the grammar above allows.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    float value = 0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Tiny magnitudes (subnormal, or below the smallest float) are still a float: the
        // nearest one. Only an overflow is not.
        double wide = 0;
        // Reading again as a double tells the two cases apart: 1e-50 fits a double and narrows to
        // 0, which is accepted.
        const auto r2 = std::from_chars(first, last, wide, std::chars_format::general);
        if (r2.ec != std::errc() || !std::isfinite(static_cast<float>(wide))) return false;
        out = static_cast<float>(wide);
        return true;
    }
    if (result.ec != std::errc() || result.ptr != last) return false;
    out = value;
    return true;
}

std::string XmlText::FormatInt(int64_t value) { return std::to_string(value); }

bool XmlText::ParseInt(std::string_view text, int& out) {
    text = Trim(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty() || text[0] == '+') return false;
    int value = 0;
    // The end pointer must reach the end of the text, so "12.0" is refused at the point. A number
    // too large for int sets the error code and is refused as well, not clamped.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

// The comparison is case-sensitive: "True" is refused.
bool XmlText::ParseBool(std::string_view text, bool& out) {
    text = Trim(text);
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

std::string XmlText::FormatDateTime(const DateTime& value) {
    std::string out;
    // 33 is the longest form: 19 characters of date and time, 8 for the point and seven digits, 6
    // for the offset.
    out.reserve(33);
    const int year = value.Year();
    out.push_back(static_cast<char>('0' + year / 1000 % 10));
    out.push_back(static_cast<char>('0' + year / 100 % 10));
    AppendTwoDigits(out, year % 100);
    out.push_back('-');
    AppendTwoDigits(out, value.Month());
    out.push_back('-');
    AppendTwoDigits(out, value.Day());
    out.push_back('T');
    AppendTwoDigits(out, value.Hour());
    out.push_back(':');
    AppendTwoDigits(out, value.Minute());
    out.push_back(':');
    AppendTwoDigits(out, value.Second());
    // The digits are filled from the right so that leading zeros survive: 1234500 ticks become
    // "1234500" and then ".12345". As the fraction is above zero, at least one digit remains after
    // the zeros are dropped.
    if (int64_t fraction = value.SubSecondTicks(); fraction > 0) {
        char digits[7];
        for (int i = 6; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        int length = 7;
        while (length > 0 && digits[length - 1] == '0') --length;
        out.push_back('.');
        out.append(digits, static_cast<size_t>(length));
    }
    // The minimum date is the "never set" value of a fresh record and carries no zone.
    if (value == DateTime::MinValue()) return out;
    int offset = value.OffsetMinutes();
    out.push_back(offset < 0 ? '-' : '+');
    // The sign is already written, and dividing a negative number would give negative digits. An
    // offset of -210 minutes becomes 210 and prints as -03:30.
    if (offset < 0) offset = -offset;
    AppendTwoDigits(out, offset / 60 % 100);
    out.push_back(':');
    AppendTwoDigits(out, offset % 60);
    return out;
}

bool XmlText::ParseDateTime(std::string_view text, const TimeZone& zone, DateTime& out) {
    text = Trim(text);
    int year, month, day, hour, minute, second;
    // The size test has to precede the first direct index into the text; after it, positions 0 to
    // 18 exist.
    if (!Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != 'T' || !Digits(text, 11, 2, hour) ||
        text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second))
        return false;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    size_t i = 19;
    int64_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        int digits = 0;
        // Extra digits are cut off, not rounded, but still counted, so the padding below then does
        // nothing. For ".5" the fraction is 5 after one digit, and six multiplications make it
        // 5000000 ticks, half a second.
        while (i < text.size() && IsDigit(text[i])) {
            // Ticks are 100 ns: digits past the seventh are below the clock's resolution.
            if (digits < 7) fraction = fraction * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0) return false;
        for (; digits < 7; ++digits) fraction *= 10;
    }
    bool hasOffset = false;
    int offset = 0;
    if (i < text.size()) {
        if (text[i] == 'Z') {
            hasOffset = true;
            ++i;
        } else if (text[i] == '+' || text[i] == '-') {
            int oh, om;
            if (!Digits(text, i + 1, 2, oh) || i + 3 >= text.size() || text[i + 3] != ':' || !Digits(text, i + 4, 2, om))
                return false;
            // Offsets up to 14:00 either way pass; 14:01 does not.
            if (om > 59 || oh * 60 + om > 14 * 60) return false;
            offset = (oh * 60 + om) * (text[i] == '-' ? -1 : 1);
            hasOffset = true;
            i += 6;
        }
    }
    if (i != text.size()) return false;

    const int64_t ticks = DateTime::FromCivil(year, month, day, hour, minute, second, fraction, 0).Ticks();
    // With no offset the written time stands, and the zone only supplies the offset for it. Zero
    // ticks give the minimum date itself, so an unset date written by FormatDateTime reads back as
    // unset.
    if (!hasOffset) {
        out = ticks == 0 ? DateTime::MinValue() : DateTime(ticks, zone.OffsetMinutesAtLocal(ticks));
        return true;
    }
    // The written offset is removed to reach UTC, then the zone's own offset at that instant is
    // added. 13:45:12+03:00 is 10:45:12 UTC, and becomes 12:45:12 in a zone two hours ahead.
    const int64_t utc = ticks - offset * TicksPerMinute;
    const int localOffset = zone.OffsetMinutesAtUtc(utc);
    const int64_t local = utc + localOffset * TicksPerMinute;
    // The shift can leave the calendar at either end: 0001-01-01T00:00:00+03:00 read in a UTC zone
    // would fall before year 1 and is refused.
    if (local < 0 || local > MaxTicks) return false;
    out = DateTime(local, localOffset);
    return true;
}

}  // namespace Engine
