#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Utf8 {

// Number of characters (code points) in well-formed UTF-8; a malformed byte counts as one.
size_t Length(std::string_view text);
// Byte length of the first `characters` characters.
size_t PrefixBytes(std::string_view text, size_t characters);
// Removes the last character; false when there is none.
bool PopBack(std::string& text);
// Appends the valid characters of `input` (malformed sequences and control characters dropped)
// while `text` has fewer than `limit` characters (0: no limit). Returns the characters added.
size_t AppendLimited(std::string& text, std::string_view input, size_t limit);

}  // namespace Engine::Utf8
