#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Utf8 {

// Number of characters (code points) in UTF-8 text; continuation bytes are not counted.
inline size_t Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The first `count` characters of UTF-8 text, never cutting a character in half.
inline std::string Truncate(std::string_view text, size_t count) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == count) return std::string(text.substr(0, i));
            ++characters;
        }
    }
    return std::string(text);
}

}  // namespace Engine::Utf8
