/*
 * Turns the text of a settings document into a map from member name to typed value, and answers
 * reads of single settings from that map. Parsing fills a fresh document that is handed out only
 * when the whole text was accepted, so a refusal halfway never shows the caller a partial result.
 * The parser moves one shared position through the text: a parse step starts on the first byte of
 * its item and, on success, stops just after the last. The typed reads parse nothing; they check
 * the stored kind and range and report why a value cannot be used.
 */
#include "engine/services/RemoteSettingsDocument.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Engine {

// A recursive-descent JSON reader that keeps only the members of the top-level object.
// Nested containers are checked for well-formedness and then dropped (their key reads as
// "wrong type"); the depth limit keeps the recursion, and so the stack, bounded.
class RemoteSettingsParser {
public:
    // Only a view is kept, so the caller's bytes must stay alive and unchanged until parsing ends.
    // Strings that are kept are copied into the document.
    explicit RemoteSettingsParser(std::string_view text) : text(text) {}

    // Returns false at the first problem. Members read before it remain in `document`, so the
    // caller has to discard it. The outer object counts as the first level, which is why its
    // values are parsed at depth 1.
    bool Parse(RemoteSettingsDocument& document) {
        // A UTF-8 byte order mark is tolerated at the very start.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
        SkipSpace();
        if (!Peek('{')) return Fail("the document is not a JSON object");
        ++pos;
        SkipSpace();
        if (Peek('}')) {
            ++pos;
        } else {
            for (;;) {
                SkipSpace();
                std::string key;
                // A name must follow a comma, so the trailing comma in {"a":1,} is refused here.
                if (!Peek('"')) return Fail("a member name was expected");
                if (!ParseString(&key)) return false;
                SkipSpace();
                if (!Peek(':')) return Fail("':' was expected");
                ++pos;
                SkipSpace();
                RemoteValue value;
                if (!ParseValue(&value, 1)) return false;
                document.values.insert_or_assign(std::move(key), std::move(value));  // the last of equal names wins
                SkipSpace();
                if (Peek(',')) {
                    ++pos;
                    continue;
                }
                if (Peek('}')) {
                    ++pos;
                    break;
                }
                return Fail("',' or '}' was expected");
            }
        }
        SkipSpace();
        // Without this test {"a":1}{"b":2} would be accepted as its first half.
        if (pos != text.size()) return Fail("text follows the object");
        return true;
    }

    const std::string& Error() const { return error; }

private:
    // Keeps the first message only, with the offset where the parser stood at that moment. It
    // returns false so that a caller can fail and leave in one statement.
    bool Fail(const char* what) {
        if (error.empty()) error = std::string(what) + " at byte " + std::to_string(pos);
        return false;
    }
    bool Peek(char c) const { return pos < text.size() && text[pos] == c; }
    void SkipSpace() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }
    // Moves on only after a full match, so a failed try leaves `pos` in place for the next
    // candidate. What follows the word is not looked at: `trueish` passes here and is refused by
    // the caller, which finds neither a comma nor a closing bracket.
    bool Literal(std::string_view word) {
        if (text.substr(pos, word.size()) != word) return false;
        pos += word.size();
        return true;
    }

    // `out` is null inside nested containers, whose values are not kept.
    bool ParseValue(RemoteValue* out, int depth) {
        if (pos >= text.size()) return Fail("a value was expected");
        const char c = text[pos];
        if (c == '{' || c == '[') {
            // A container met at depth 63 becomes level 64, the last one allowed; one met at depth
            // 64 is refused. This fails the whole document, not just the key that holds the
            // container.
            if (depth >= RemoteSettingsDocument::MaxDepth) return Fail("nested too deeply");
            if (out) out->Type = RemoteValue::Kind::Other;
            return c == '{' ? ParseObject(depth + 1) : ParseArray(depth + 1);
        }
        if (c == '"') {
            std::string s;
            // With a null target the string is still checked in full, but nothing is stored.
            if (!ParseString(out ? &s : nullptr)) return false;
            if (out) {
                out->Type = RemoteValue::Kind::String;
                out->String = std::move(s);
            }
            return true;
        }
        for (const bool b : {true, false}) {
            if (!Literal(b ? "true" : "false")) continue;
            if (out) {
                out->Type = RemoteValue::Kind::Bool;
                out->Bool = b;
            }
            return true;
        }
        if (Literal("null")) {
            if (out) out->Type = RemoteValue::Kind::Other;
            return true;
        }
        // Has to come before the number branch: `-Infinity` starts with a minus, and ParseNumber
        // would refuse it for want of a digit.
        if (Literal("NaN") || Literal("Infinity") || Literal("-Infinity")) {
            if (out) out->Type = RemoteValue::Kind::NotFinite;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(out);
        return Fail("a value was expected");
    }

    // Checks a nested object and stores neither names nor values. `depth` is the level of this
    // object and goes to its members unchanged; ParseValue adds one when it opens the next
    // container.
    bool ParseObject(int depth) {
        ++pos;  // '{'
        SkipSpace();
        if (Peek('}')) {
            ++pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!Peek('"')) return Fail("a member name was expected");
            if (!ParseString(nullptr)) return false;
            SkipSpace();
            if (!Peek(':')) return Fail("':' was expected");
            ++pos;
            SkipSpace();
            if (!ParseValue(nullptr, depth)) return false;
            SkipSpace();
            if (Peek(',')) {
                ++pos;
                continue;
            }
            if (Peek('}')) {
                ++pos;
                return true;
            }
            return Fail("',' or '}' was expected");
        }
    }

    // Works like ParseObject, with values only. `[1,]` is refused because ParseValue finds the
    // bracket where a value must follow the comma.
    bool ParseArray(int depth) {
        ++pos;  // '['
        SkipSpace();
        if (Peek(']')) {
            ++pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!ParseValue(nullptr, depth)) return false;
            SkipSpace();
            if (Peek(',')) {
                ++pos;
                continue;
            }
            if (Peek(']')) {
                ++pos;
                return true;
            }
            return Fail("',' or ']' was expected");
        }
    }

    // Uses the shortest form for the code point's range. U+20AC takes three bytes: 0xE0 | 0x02,
    // 0x80 | 0x02 and 0x80 | 0x2C, so E2 82 AC. Surrogates are not tested here; ParseString has to
    // rule them out or combine them first.
    static void AppendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // Takes exactly four digits, the highest first, and writes `out` only on success. For `00e9`
    // the value goes 0, 0, 0xE, 0xE9.
    bool Hex4(uint32_t& out) {
        if (pos + 4 > text.size()) return Fail("a \\u escape needs four hex digits");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text[pos++];
            v <<= 4;
            if (h >= '0' && h <= '9') v |= static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') v |= static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= static_cast<uint32_t>(h - 'A' + 10);
            else return Fail("a \\u escape needs four hex digits");
        }
        out = v;
        return true;
    }

    // One UTF-8 sequence of raw text, checked (no overlong forms, no surrogates, <= U+10FFFF).
    bool CopyUtf8(std::string* out) {
        // The cast to unsigned matters: where char is signed, bytes from 0x80 up would be negative
        // and pass the one-byte test.
        const auto lead = static_cast<unsigned char>(text[pos]);
        size_t length;
        uint32_t cp;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07u;
        } else {
            // Reached by a continuation byte without a lead (0x80 to 0xBF) and by 0xF8 and above,
            // which start no sequence.
            return Fail("invalid UTF-8");
        }
        // Comes before the loop looks ahead, so a sequence cut off by the end of the text is not
        // read past it.
        if (pos + length > text.size()) return Fail("invalid UTF-8");
        for (size_t i = 1; i < length; ++i) {
            const auto b = static_cast<unsigned char>(text[pos + i]);
            if ((b & 0xC0) != 0x80) return Fail("invalid UTF-8");
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // Indexed by length: the smallest code point that needs that many bytes. C0 AF decodes to
        // 0x2F, below the 0x80 required for two bytes, so this overlong slash is refused.
        static constexpr uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Fail("invalid UTF-8");
        if (out) out->append(text.substr(pos, length));
        pos += length;
        return true;
    }

    // Entered with `pos` on the opening quote and left with it after the closing one. Raw
    // characters go through CopyUtf8, while escapes are decoded here. On failure the target may
    // already hold the first part of the string.
    bool ParseString(std::string* out) {
        ++pos;  // '"'
        while (pos < text.size()) {
            const auto c = static_cast<unsigned char>(text[pos]);
            if (c == '"') {
                ++pos;
                return true;
            }
            if (c < 0x20) return Fail("a control character in a string");
            if (c != '\\') {
                if (!CopyUtf8(out)) return false;
                continue;
            }
            // Steps over the backslash; if the text ends there, the loop is left for the failure
            // after it.
            if (++pos >= text.size()) break;
            const char e = text[pos++];
            char plain = 0;
            switch (e) {
                case '"': plain = '"'; break;
                case '\\': plain = '\\'; break;
                case '/': plain = '/'; break;
                case 'b': plain = '\b'; break;
                case 'f': plain = '\f'; break;
                case 'n': plain = '\n'; break;
                case 'r': plain = '\r'; break;
                case 't': plain = '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    // The second half of a proper pair is consumed by the branch below, so a low
                    // surrogate met here has no partner.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("a lone low surrogate");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (text.substr(pos, 2) != "\\u") return Fail("a lone high surrogate");
                        pos += 2;
                        if (!Hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone high surrogate");
                        // Each half carries ten bits. The pair D83D DE00 gives 0x10000 + (0x3D <<
                        // 10) + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    if (out) AppendUtf8(*out, cp);
                    // Continues the outer loop and so skips the push of `plain`, which is still
                    // zero here and would add a NUL byte.
                    continue;
                }
                default: return Fail("an unknown escape");
            }
            if (out) out->push_back(plain);
        }
        return Fail("an unterminated string");
    }

    // Walks the JSON grammar first and then converts exactly the bytes it covered, because
    // from_chars alone would accept forms that JSON forbids, such as 01. Only a grammar fault
    // returns false; a number out of range is still a value.
    bool ParseNumber(RemoteValue* out) {
        const size_t start = pos;
        bool integral = true;
        if (Peek('-')) ++pos;
        // A leading zero stands alone: in 012 the number ends after the 0, and the caller refuses
        // the document at the 1.
        if (Peek('0')) {
            ++pos;
        } else if (pos < text.size() && text[pos] >= '1' && text[pos] <= '9') {
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        } else {
            return Fail("a digit was expected");
        }
        const size_t integerEnd = pos;
        if (Peek('.')) {
            integral = false;
            ++pos;
            const size_t digits = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            if (pos == digits) return Fail("a digit was expected after '.'");
        }
        long exponent = 0;
        if (Peek('e') || Peek('E')) {
            integral = false;
            ++pos;
            bool negative = false;
            if (Peek('+') || Peek('-')) negative = text[pos++] == '-';
            const size_t digits = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                // Stops growing once it reaches a million, so it never exceeds 9,999,999 and
                // cannot overflow, while the remaining digits are still consumed. The sum is used
                // only to tell overflow from underflow below, not to compute the number.
                if (exponent < 1'000'000) exponent = exponent * 10 + (text[pos] - '0');
                ++pos;
            }
            if (pos == digits) return Fail("a digit was expected in the exponent");
            if (negative) exponent = -exponent;
        }
        // The syntax has been checked by now, and a value inside a nested container needs no more.
        if (!out) return true;
        const char* first = text.data() + start;
        const char* last = text.data() + pos;
        // An integer beyond 64 bits makes from_chars report a range error and falls through to the
        // double: 9223372036854775808 is kept as a Number.
        if (integral) {
            int64_t v = 0;
            const auto r = std::from_chars(first, last, v);
            if (r.ec == std::errc() && r.ptr == last) {
                out->Type = RemoteValue::Kind::Integer;
                out->Integer = v;
                out->Number = static_cast<double>(v);
                return true;
            }
        }
        double d = 0;
        const auto r = std::from_chars(first, last, d);
        if (r.ec == std::errc() && r.ptr == last && std::isfinite(d)) {
            out->Type = RemoteValue::Kind::Number;
            out->Number = d;
            return true;
        }
        // Out of the double's range: decide between overflow and underflow by the decimal
        // order of magnitude of what was written.
        std::string_view integer = text.substr(start, integerEnd - start);
        // The sign would otherwise be taken for the first nonzero digit in the search below.
        if (!integer.empty() && integer[0] == '-') integer.remove_prefix(1);
        long order;
        const size_t firstNonZero = integer.find_first_not_of('0');
        if (firstNonZero != std::string_view::npos) {
            // 25e400 has two integer digits, so the order is 2 - 0 - 1 + 400 = 401: an overflow.
            order = static_cast<long>(integer.size() - firstNonZero) - 1 + exponent;
        } else {
            std::string_view fraction = text.substr(integerEnd, pos - integerEnd);
            if (!fraction.empty() && fraction[0] == '.') fraction.remove_prefix(1);
            const size_t nz = fraction.find_first_not_of('0');
            // Zeros after the point lower the order: 0.05e-400 gives -1 - 1 - 400 = -402, an
            // underflow.
            order = nz == std::string_view::npos ? 0 : -static_cast<long>(nz) - 1 + exponent;
        }
        if (order > 0) {
            out->Type = RemoteValue::Kind::NotFinite;
        } else {
            out->Type = RemoteValue::Kind::Number;
            // An underflow is a usable zero that keeps its sign, so the key does not fall back to
            // its default.
            out->Number = text[start] == '-' ? -0.0 : 0.0;
        }
        return true;
    }

    std::string_view text;
    // The one read position all methods share. It must never pass text.size(), because substr
    // throws when its start lies beyond the end.
    size_t pos = 0;
    std::string error;
};

// `error` may be null and is left untouched on success. On failure the local document is dropped
// with the members it had already taken.
std::optional<RemoteSettingsDocument> RemoteSettingsDocument::Parse(std::string_view bytes, std::string* error) {
    RemoteSettingsDocument document;
    RemoteSettingsParser parser(bytes);
    if (!parser.Parse(document)) {
        if (error) *error = parser.Error();
        return std::nullopt;
    }
    return document;
}

// The pointer refers into this document's map and is good only while the document lives and is not
// assigned over. The map's transparent comparator lets the view be looked up without building a
// string.
const RemoteValue* RemoteSettingsDocument::Find(std::string_view key) const {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

// Names come out sorted, as the map holds them, not in the order of the document.
std::vector<std::string> RemoteSettingsDocument::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values.size());
    for (const auto& [key, value] : values) keys.push_back(key);
    return keys;
}

// For a Number the range test comes before the whole-number test, so 3000000000.5 is TooLarge
// rather than WrongType. It also has to precede the cast, since converting an out-of-range double
// to int is undefined.
RemoteSettingsDocument::ReadResult RemoteSettingsDocument::ReadInt(std::string_view key, int& out) const {
    const RemoteValue* v = Find(key);
    if (!v) return ReadResult::Missing;
    switch (v->Type) {
        case RemoteValue::Kind::Integer:
            if (v->Integer < std::numeric_limits<int>::min() || v->Integer > std::numeric_limits<int>::max())
                return ReadResult::TooLarge;
            out = static_cast<int>(v->Integer);
            return ReadResult::Ok;
        case RemoteValue::Kind::Number:
            // 40.0 or 4e1 is still the integer 40; 40.5 is not an integer at all.
            if (std::fabs(v->Number) > 2147483647.0) return ReadResult::TooLarge;
            if (v->Number != std::trunc(v->Number)) return ReadResult::WrongType;
            out = static_cast<int>(v->Number);
            return ReadResult::Ok;
        case RemoteValue::Kind::NotFinite: return ReadResult::NotFinite;
        default: return ReadResult::WrongType;
    }
}

RemoteSettingsDocument::ReadResult RemoteSettingsDocument::ReadFloat(std::string_view key, float& out) const {
    const RemoteValue* v = Find(key);
    if (!v) return ReadResult::Missing;
    switch (v->Type) {
        case RemoteValue::Kind::Integer:
        case RemoteValue::Kind::Number:
            // The parser fills `Number` for integers too, so one test serves both kinds. 1e39 is
            // finite as a double but above the float maximum of about 3.4e38. Integers beyond 2^24
            // may be rounded: 16777217 reads as 16777216.
            if (std::fabs(v->Number) > static_cast<double>(std::numeric_limits<float>::max())) return ReadResult::TooLarge;
            out = static_cast<float>(v->Number);
            return ReadResult::Ok;
        case RemoteValue::Kind::NotFinite: return ReadResult::NotFinite;
        default: return ReadResult::WrongType;
    }
}

// Nothing is converted: 1, 0 and the string "true" are all WrongType.
RemoteSettingsDocument::ReadResult RemoteSettingsDocument::ReadBool(std::string_view key, bool& out) const {
    const RemoteValue* v = Find(key);
    if (!v) return ReadResult::Missing;
    if (v->Type != RemoteValue::Kind::Bool) return ReadResult::WrongType;
    out = v->Bool;
    return ReadResult::Ok;
}

// The limit counts UTF-8 bytes after escapes are decoded, so a euro sign counts three however it
// was written. A longer string is refused, not cut.
RemoteSettingsDocument::ReadResult RemoteSettingsDocument::ReadString(std::string_view key, std::string& out,
                                                                      std::size_t maxBytes) const {
    const RemoteValue* v = Find(key);
    if (!v) return ReadResult::Missing;
    if (v->Type != RemoteValue::Kind::String) return ReadResult::WrongType;
    if (v->String.size() > maxBytes) return ReadResult::TooLarge;
    out = v->String;
    return ReadResult::Ok;
}

// The results are string literals, so the pointer stays valid without an owner. The return after
// the switch covers a value outside the enum.
const char* RemoteSettingsDocument::Describe(ReadResult result) {
    switch (result) {
        case ReadResult::Ok: return "ok";
        case ReadResult::Missing: return "missing";
        case ReadResult::WrongType: return "of the wrong type";
        case ReadResult::NotFinite: return "not a finite number";
        case ReadResult::TooLarge: return "too large";
    }
    return "unusable";
}

}  // namespace Engine
