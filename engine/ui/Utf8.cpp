#include "engine/ui/Utf8.h"

#include <cstdint>

namespace Engine::Utf8 {

namespace {

// Length of the well-formed sequence starting at `i`, or 0 when it is malformed (overlong forms,
// surrogates and values past U+10FFFF included). `codePoint` receives its value.
size_t SequenceAt(std::string_view s, size_t i, uint32_t& codePoint) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    size_t n = 0;
    uint32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) { n = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { n = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { n = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codePoint = cp;
    return n;
}

size_t StepAt(std::string_view s, size_t i) {
    uint32_t cp = 0;
    const size_t n = SequenceAt(s, i, cp);
    return n ? n : 1;
}

}  // namespace

size_t Length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += StepAt(text, i)) ++count;
    return count;
}

size_t PrefixBytes(std::string_view text, size_t characters) {
    size_t i = 0;
    for (size_t c = 0; c < characters && i < text.size(); ++c) i += StepAt(text, i);
    return i;
}

bool PopBack(std::string& text) {
    if (text.empty()) return false;
    // Walk forward to find where the last character starts, so malformed tails are handled the
    // same way Length counts them.
    size_t last = 0;
    for (size_t i = 0; i < text.size(); i += StepAt(text, i)) last = i;
    text.resize(last);
    return true;
}

size_t AppendLimited(std::string& text, std::string_view input, size_t limit) {
    size_t have = limit ? Length(text) : 0;
    size_t added = 0;
    for (size_t i = 0; i < input.size();) {
        uint32_t cp = 0;
        const size_t n = SequenceAt(input, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
        if (!control) {
            if (limit && have >= limit) break;
            text.append(input.substr(i, n));
            ++have;
            ++added;
        }
        i += n;
    }
    return added;
}

}  // namespace Engine::Utf8
