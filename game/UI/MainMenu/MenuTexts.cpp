#include "UI/MainMenu/MenuTexts.h"

#include <fmt/format.h>

#include <cmath>
#include <algorithm>
#include <cstdint>

namespace Development::UI::MenuTexts {

namespace {

// The shortest text that reads back as the same float, in fixed notation ("49.95", "50").
std::string Shortest(float value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of("eE") != std::string::npos) text = fmt::format("{:.7f}", value);
    return text;
}

// Keeps at most `decimals` digits after the point, drops the point when nothing follows it
// (or only zeros do).
std::string Cut(std::string text, size_t decimals) {
    const size_t point = text.find('.');
    if (point == std::string::npos) return text;
    text.resize(std::min(text.size(), point + 1 + decimals));
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

// The next code point of UTF-8 text (a sequence cut short reads as its lead byte).
char32_t Next(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (at + extra >= text.size()) extra = 0;
    char32_t code = extra ? static_cast<char32_t>(lead & (0x3F >> extra)) : lead;
    for (size_t i = 1; i <= extra; ++i) code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += 1 + extra;
    return code;
}

bool IsSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

std::string SoftBalance(int balance) {
    if (balance <= 99999999) return std::to_string(balance);
    // Millions in single precision, as the balance is shown everywhere else, rounded to tenths.
    const float millions = static_cast<float>(balance) / 1000000.0f;
    const double tenths = std::round(static_cast<double>(millions) * 10.0);
    return Cut(fmt::format("{:.1f}", tenths / 10.0), 1) + "M";
}

std::string HardBalance(int balance) {
    if (balance <= 999) return std::to_string(balance);
    if (balance <= 9999) return fmt::format("{}.{}K", balance / 1000, balance % 1000 / 100);
    if (balance <= 999999) return fmt::format("{}K", balance / 1000);
    return "-1";
}

std::string QuestProgress(float current, float target) {
    return Cut(Shortest(current), 1) + "/" + Cut(Shortest(target), 7);
}

std::string Count(int owned, int total) { return fmt::format("{}/{}", owned, total); }

bool IsBlank(std::string_view text) {
    for (size_t at = 0; at < text.size();)
        if (!IsSpace(Next(text, at))) return false;
    return true;
}

}  // namespace Development::UI::MenuTexts
