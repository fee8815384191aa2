/*
 * Checks the parser for remote settings and its typed reads, without any network or runtime. Parse
 * accepts one strict JSON object, apart from allowing the number words NaN, Infinity and
 * -Infinity, and gives nothing but an error text for the rest. A read then tells a missing key, a
 * wrong type, a number that is not finite and one that is too large apart, and leaves the caller's
 * variable alone unless it succeeds.
 */
#include <gtest/gtest.h>

#include "engine/services/RemoteSettingsDocument.h"

namespace {

using Engine::RemoteSettingsDocument;
using Result = RemoteSettingsDocument::ReadResult;

TEST(RemoteSettingsDocument, TypedReadsTakeOnlyUsableValues) {
    // The document as a whole must parse although many of its values are unusable for one type or
    // another; that is decided by each read, so one bad value does not cost the others.
    const auto doc = RemoteSettingsDocument::Parse(R"({
        "CrossbowDamage": 40, "Float40": 40.0, "Exp40": 4e1, "Half": 40.5, "Big": 3000000000,
        "Negative": -2147483648, "Rate": 0.25, "Tiny": 1e-400, "Huge": 1e400, "NegHuge": -1e400,
        "BeyondFloat": 1e39, "NaN": NaN, "Inf": Infinity, "MinusInf": -Infinity,
        "Yes": true, "No": false, "Text": "Ёж \"\u00e9\ud83d\ude00\"", "Null": null,
        "List": [1, 2], "Object": {"a": 1}, "NumberText": "40", "BigInteger": 123456789012345678901234567890
    })");
    ASSERT_TRUE(doc);
    struct IntCase {
        const char* key;
        Result result;
        int value;
    };
    // A number counts as an int by its value, not its spelling: 40.0 and 4e1 both read as 40,
    // while 40.5 is refused instead of rounded. 3000000000 is above 2147483647 and so too large.
    // Text such as "40" is not converted.
    const IntCase ints[] = {
        {"CrossbowDamage", Result::Ok, 40}, {"Float40", Result::Ok, 40},          {"Exp40", Result::Ok, 40},
        {"Negative", Result::Ok, -2147483647 - 1}, {"Half", Result::WrongType, 0}, {"Big", Result::TooLarge, 0},
        {"Huge", Result::NotFinite, 0},      {"NaN", Result::NotFinite, 0},      {"Yes", Result::WrongType, 0},
        {"NumberText", Result::WrongType, 0}, {"Null", Result::WrongType, 0},    {"List", Result::WrongType, 0},
        {"BigInteger", Result::TooLarge, 0}, {"Missing", Result::Missing, 0},
    };
    for (const IntCase& c : ints) {
        // No case expects -99, so finding it afterwards proves that a failed read did not touch
        // the variable.
        int out = -99;
        EXPECT_EQ(doc->ReadInt(c.key, out), c.result) << c.key;
        EXPECT_EQ(out, c.result == Result::Ok ? c.value : -99) << c.key;
    }
    struct FloatCase {
        const char* key;
        Result result;
        float value;
    };
    // The limits differ from those for ints. 1e-400 is too small for a double and reads as 0,
    // 1e400 overflows to infinity, and 1e39 fits a double but not a float, whose largest value is
    // about 3.4e38. The 30-digit integer is fine as a float, with lost precision.
    const FloatCase floats[] = {
        {"Rate", Result::Ok, 0.25f},          {"CrossbowDamage", Result::Ok, 40},  {"Tiny", Result::Ok, 0},
        {"Huge", Result::NotFinite, 0},       {"NegHuge", Result::NotFinite, 0},   {"Inf", Result::NotFinite, 0},
        {"MinusInf", Result::NotFinite, 0},   {"BeyondFloat", Result::TooLarge, 0}, {"Text", Result::WrongType, 0},
        {"Object", Result::WrongType, 0},     {"BigInteger", Result::Ok, static_cast<float>(123456789012345678901234567890.0)},
    };
    for (const FloatCase& c : floats) {
        float out = -99;
        EXPECT_EQ(doc->ReadFloat(c.key, out), c.result) << c.key;
        EXPECT_EQ(out, c.result == Result::Ok ? c.value : -99.0f) << c.key;
    }
    bool b = false;
    EXPECT_EQ(doc->ReadBool("Yes", b), Result::Ok);
    EXPECT_TRUE(b);
    EXPECT_EQ(doc->ReadBool("No", b), Result::Ok);
    EXPECT_FALSE(b);
    // Numbers are not taken as true or false, whatever their value.
    EXPECT_EQ(doc->ReadBool("CrossbowDamage", b), Result::WrongType);
    EXPECT_EQ(doc->ReadBool("NumberText", b), Result::WrongType);
    std::string s;
    EXPECT_EQ(doc->ReadString("Text", s), Result::Ok);
    EXPECT_EQ(s, "Ёж \"é😀\"");
    // The text has 7 characters in 13 bytes, so it is over a limit of 5 however the length is
    // counted.
    EXPECT_EQ(doc->ReadString("Text", s, 5), Result::TooLarge);
    EXPECT_EQ(doc->ReadString("CrossbowDamage", s), Result::WrongType);
}

TEST(RemoteSettingsDocument, LaterDuplicatesWinAndNestedValuesAreNotSettings) {
    // The input starts with a UTF-8 byte order mark and a space, and both are skipped. The outer
    // "a" is 1 and then 2, so the later one wins; the 5 inside "n" belongs to the nested object
    // and changes nothing. Keys lists "a" once.
    const auto doc = RemoteSettingsDocument::Parse("\xEF\xBB\xBF { \"a\": 1, \"n\": {\"a\": 5, \"deep\": [[{}]]}, \"a\": 2 } ");
    ASSERT_TRUE(doc);
    int a = 0;
    EXPECT_EQ(doc->ReadInt("a", a), Result::Ok);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"a", "n"}));
    EXPECT_TRUE(RemoteSettingsDocument::Parse("{}"));
}

TEST(RemoteSettingsDocument, RefusesWhatIsNotAStrictJsonObject) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // The escapes near the middle are halves of surrogate pairs without their partner. The raw
    // bytes after them are invalid UTF-8: a stray 0xFF, an overlong form, an encoded surrogate and
    // a code point above U+10FFFF. The last entry gives its length, 9, so that the zero byte after
    // the 8 characters is part of the text.
    const std::string bad[] = {
        "",
        "[]",
        "42",
        "\"text\"",
        "{",
        "{\"a\": 1,}",
        "{\"a\" 1}",
        "{a: 1}",
        "{'a': 1}",
        "{\"a\": 01}",
        "{\"a\": 1.}",
        "{\"a\": .5}",
        "{\"a\": +1}",
        "{\"a\": 1e}",
        "{\"a\": -}",
        "{\"a\": nan}",
        "{\"a\": infinity}",
        "{\"a\": tru}",
        "{\"a\": \"\x01\"}",
        "{\"a\": \"\\x\"}",
        "{\"a\": \"\\u12\"}",
        "{\"a\": \"\\ud800\"}",
        "{\"a\": \"\\udc00\"}",
        "{\"a\": \"\\ud800\\u0041\"}",
        "{\"a\": \"\xff\"}",
        "{\"a\": \"\xc0\xaf\"}",
        "{\"a\": \"\xed\xa0\x80\"}",
        "{\"a\": \"\xf4\x90\x80\x80\"}",
        "{\"a\": 1} {}",
        "{\"a\": 1} x",
        "{\"a\": " + deep + "}",
        "{\"a\": 1 // comment\n}",
        std::string("{\"a\": 1}\0", 9),
    };
    for (const std::string& text : bad) {
        // Declared inside the loop, so a message left by the previous text cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(RemoteSettingsDocument::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Nesting up to the limit is fine.
    const std::string ok = "{\"a\": " + std::string(RemoteSettingsDocument::MaxDepth - 1, '[') +
                           std::string(RemoteSettingsDocument::MaxDepth - 1, ']') + "}";
    // The arrays are one fewer than the limit because the outer object is a level of its own.
    EXPECT_TRUE(RemoteSettingsDocument::Parse(ok));
}

}  // namespace
