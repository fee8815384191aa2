/*
 * Checks the XML reader, the writer and the text conversions they share, using stored files and
 * tables of values. Record is the common sample: SampleRecords builds three, Write turns them into
 * a document, Read parses text back into records, and operator== compares the result. The record
 * tests chain these steps, first comparing Write with the stored bytes, then reading those bytes
 * in two time zones, then writing and reading the result again. The text tests call XmlText
 * directly, and for floats, dates and enum names they also check that a refused text leaves the
 * output variable as it was. Read takes its time zone as an argument, so its results do not depend
 * on the machine; the one test of the system zone sets TZ itself and puts it back.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

#include "engine/core/Exceptions.h"
#include "engine/platform/XmlDocumentReader.h"
#include "engine/platform/XmlDocumentWriter.h"
#include "engine/platform/XmlText.h"

namespace XmlTestTypes {

// The values jump from 1 to 6, so a number such as 3 can be cast to Kind yet has no name.
// EnumsByMemberName relies on that gap.
enum class Kind { RunDistance = 0, MakeFrags = 1, PlayMatches = 6 };
// The parameter has no name because its value is not used: its type alone picks the overload. The
// function sits in the enum's own namespace, where argument-dependent lookup can find it from
// template code in another namespace.
constexpr auto EnumNames(Kind) {
    return std::array{std::pair{Kind::RunDistance, "RunDistance"}, std::pair{Kind::MakeFrags, "MakeFrags"},
                      std::pair{Kind::PlayMatches, "PlayMatches"}};
}
enum class RoomMode { Any = 0, Deathmatch = 1, BattleRoyale = 2 };
constexpr auto EnumNames(RoomMode) {
    return std::array{std::pair{RoomMode::Any, "Any"}, std::pair{RoomMode::Deathmatch, "Deathmatch"},
                      std::pair{RoomMode::BattleRoyale, "BattleRoyale"}};
}

}  // namespace XmlTestTypes

namespace {

using Engine::DateTime;
using Engine::TimeZone;
using Engine::XmlDocumentReader;
using Engine::XmlDocumentWriter;
using Engine::XmlText;
using XmlTestTypes::Kind;
using XmlTestTypes::RoomMode;

// Binary mode keeps line ends as stored, which a byte-for-byte comparison needs. A file that
// cannot be opened gives an empty string rather than an error, so a missing file shows up as a
// failed comparison in the calling test.
std::string ReadTestFile(const char* name) {
    std::ifstream in(std::filesystem::path(THICKET_TEST_DATA_DIR) / "platform" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small record list with every stored field form: texts, floats, an int, a bool, enums and
// date-times, in a list of two concrete classes told apart by xsi:type.
struct Record {
    // SampleRecords fills these fields by position, so a field that is added or moved here must be
    // added or moved there too, and in operator==, Write and Read.
    std::string Type;
    std::string Name, Description, Note;
    float TargetValue = 0;
    Kind kind = Kind::RunDistance;
    float CurrentValue = 0, Tiny = 0, Huge = 0;
    int Count = 0;
    bool Flag = false;
    DateTime StartTime;
    std::optional<RoomMode> Mode;  // MatchRecord only

    // Floats are compared by their bits, because == would take -0 and 0 as equal and would never
    // match a NaN with itself. Dates need both parts: the ticks hold the clock reading alone, so
    // 12:00 at +01:00 and 12:00 at +03:00 differ only in the offset.
    bool operator==(const Record& o) const {
        return Type == o.Type && Name == o.Name && Description == o.Description && Note == o.Note &&
               std::bit_cast<uint32_t>(TargetValue) == std::bit_cast<uint32_t>(o.TargetValue) && kind == o.kind &&
               std::bit_cast<uint32_t>(CurrentValue) == std::bit_cast<uint32_t>(o.CurrentValue) &&
               std::bit_cast<uint32_t>(Tiny) == std::bit_cast<uint32_t>(o.Tiny) &&
               std::bit_cast<uint32_t>(Huge) == std::bit_cast<uint32_t>(o.Huge) && Count == o.Count &&
               Flag == o.Flag && StartTime.Ticks() == o.StartTime.Ticks() &&
               StartTime.OffsetMinutes() == o.StartTime.OffsetMinutes() && Mode == o.Mode;
    }
};

std::vector<Record> SampleRecords() {
    // Covers non-ASCII text, characters that XML must escape, an empty text, a negative integer,
    // the largest float and a fraction using all seven digits. It has no Mode, so no RoomMode
    // element is written for it.
    Record shot{"ShotRecord", "ShotTask", "Сделать выстрелы & <попасть>", "", 10, Kind::MakeFrags, 12.75f, 1e-5f,
                std::numeric_limits<float>::max(), -3, true,
                DateTime::FromCivil(2024, 5, 1, 13, 45, 12, 1234567, 180), std::nullopt};
    // Covers spaces at both ends of a text, a negative zero, the largest int and the minimum date,
    // which is written without an offset. The float 123456789 cannot be held exactly, so its text
    // differs from the literal.
    Record match{"MatchRecord", "PlayMatches", "  spaces kept  ", "0.1", 4, Kind::PlayMatches, 0, -0.0f,
                 123456789.0f, 2147483647, false, DateTime::MinValue(), RoomMode::Deathmatch};
    // Covers the smallest float above zero, which 1e-45f rounds to, the first power of ten written
    // with an exponent (1e15), and an offset that is negative and not a whole number of hours.
    Record run{"MatchRecord", "RunDistance", "50", "", 50, Kind::RunDistance, 0.1f, 1e-45f, 1e15f, 0, true,
               DateTime::FromCivil(2026, 12, 17, 18, 30, 5, 2500000, -330), RoomMode::BattleRoyale};
    return {shot, match, run};
}

// Elements come out in the order of the calls, and the result is compared with a stored file byte
// for byte, so the order of these calls is part of what is tested.
std::string Write(const std::vector<Record>& records) {
    XmlDocumentWriter doc("ArrayOfRecord");
    for (const Record& r : records) {
        auto e = doc.Root().AddElement("Record");
        e.SetXsiType(r.Type)
            .AddText("Name", r.Name)
            .AddText("Description", r.Description)
            .AddText("Note", r.Note)
            .AddFloat("TargetValue", r.TargetValue)
            .AddEnum("Kind", r.kind)
            .AddFloat("CurrentValue", r.CurrentValue)
            .AddFloat("Tiny", r.Tiny)
            .AddFloat("Huge", r.Huge)
            .AddInt("Count", r.Count)
            .AddBool("Flag", r.Flag)
            .AddDateTime("StartTime", r.StartTime);
        // Written last, and only for a record that has a mode. An absent mode leaves out the whole
        // element instead of writing an empty one.
        if (r.Mode) e.AddEnum("RoomMode", *r.Mode);
    }
    return doc.ToString();
}

// The source name has no effect on the records; it is what error messages start with, so the
// bad-input test passes its own. A malformed document or field value throws DataError, and the
// records read up to then are lost.
std::vector<Record> Read(std::string_view bytes, TimeZone zone, std::string source = "RecordList.xml") {
    XmlDocumentReader doc(bytes, std::move(source), zone);
    std::vector<Record> records;
    for (const auto& e : doc.Root().Children("Record")) {
        Record r;
        r.Type = e.XsiType();
        // The results of the Read calls are ignored on purpose of the data model: an element that
        // is missing returns false and leaves the default of Record in place, while one with a bad
        // value throws.
        e.ReadText("Name", r.Name);
        e.ReadText("Description", r.Description);
        e.ReadText("Note", r.Note);
        e.ReadFloat("TargetValue", r.TargetValue);
        e.ReadEnum("Kind", r.kind);
        e.ReadFloat("CurrentValue", r.CurrentValue);
        e.ReadFloat("Tiny", r.Tiny);
        e.ReadFloat("Huge", r.Huge);
        e.ReadInt("Count", r.Count);
        e.ReadBool("Flag", r.Flag);
        e.ReadDateTime("StartTime", r.StartTime);
        // The type decides whether there is a mode, not the presence of the element. A MatchRecord
        // without a RoomMode element therefore gets Any, while a ShotRecord keeps an empty Mode.
        if (r.Type == "MatchRecord") {
            RoomMode mode = RoomMode::Any;
            e.ReadEnum("RoomMode", mode);
            r.Mode = mode;
        }
        records.push_back(r);
    }
    return records;
}

TEST(XmlRecords, WriteMatchesTheStoredFormByteForByte) {
    // Comparing bytes also pins the declaration, the indentation and the line ends, which a test
    // that only reads the text back would not notice.
    EXPECT_EQ(Write(SampleRecords()), ReadTestFile("RecordList.xml"));
}

TEST(XmlRecords, ReadBackGivesTheSameRecords) {
    const auto records = SampleRecords();
    // Reading starts from the stored file and not from the output of Write, so an error made alike
    // in writer and reader cannot cancel itself out.
    const std::string expected = ReadTestFile("RecordList.xml");
    // In the zone the times were taken in, they come back exactly.
    auto sameZone = records;
    // Worked through: 18:30:05 at -05:30 is 00:00:05 UTC on the 18th, and three hours later on the
    // clock at +03:00, hence 03:00:05 on the 18th.
    sameZone[2].StartTime = DateTime::FromCivil(2026, 12, 18, 3, 0, 5, 2500000, 180);  // -05:30 seen at +03:00
    EXPECT_EQ(Read(expected, TimeZone::Fixed(180)), sameZone);
    // Elsewhere, a time with an offset is converted to local time; the minimum date stays.
    const auto far = Read(expected, TimeZone::Fixed(-330));
    // 13:45:12 at +03:00 is 10:45:12 UTC, which is 05:15:12 at -05:30. The expected value is built
    // without an offset, so only ticks are compared here and the offset is checked on its own
    // below.
    EXPECT_EQ(far[0].StartTime.Ticks(), DateTime::FromCivil(2024, 5, 1, 5, 15, 12, 1234567).Ticks());
    EXPECT_EQ(far[0].StartTime.OffsetMinutes(), -330);
    EXPECT_EQ(far[1].StartTime, DateTime::MinValue());
    // This record was taken at -05:30, the zone being read in, so it comes back whole, offset
    // included.
    EXPECT_EQ(far[2], records[2]);
    // And what was read writes out to the same bytes.
    auto reread = Read(Write(far), TimeZone::Fixed(-330));
    // Records are compared here, not text: after the conversion the first date carries -05:30
    // where the stored file has +03:00. A second pass in the same zone must change nothing more.
    EXPECT_EQ(reread, far);
}

TEST(XmlRecords, TheTwoDateRecordFormIsWrittenAsStored) {
    XmlDocumentWriter doc("WatchAdsDateTime");
    doc.Root()
        .AddDateTime("GemsAdsTime", DateTime::FromCivil(2026, 12, 17, 18, 30, 5, 2500000, 60))
        .AddDateTime("CoinsAdsTime", DateTime::MinValue());
    EXPECT_EQ(doc.ToString(), ReadTestFile("WatchAdsDateTime.xml"));

    XmlDocumentWriter empty("ArrayOfRecord");
    // A root without children closes itself, and both namespace declarations are still written
    // although no element uses them. The text ends with a line break.
    EXPECT_EQ(empty.ToString(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfRecord "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" />\n");
}

TEST(XmlRecords, ReaderSkipsUnknownElementsAndKeepsDefaultsForMissingOnes) {
    // The text differs from what the writer produces in ways XML allows: another prefix for the
    // schema-instance namespace, a plain type attribute beside the prefixed one, a CDATA section
    // followed by text, blanks around a number, and elements the caller never asks for.
    const char* text = R"(<?xml version="1.0"?>
<ArrayOfRecord xmlns:i="http://www.w3.org/2001/XMLSchema-instance">
  <Comment>not a record</Comment>
  <Record i:type="MatchRecord" type="Decoy">
    <Future><Nested>1</Nested></Future>
    <Name><![CDATA[Play]]>Matches</Name>
    <Count> 7 </Count>
  </Record>
  <Record other:type="Decoy" xmlns:other="urn:other"/>
</ArrayOfRecord>)";
    XmlDocumentReader doc(text, "test");
    const auto records = doc.Root().Children("Record");
    ASSERT_EQ(records.size(), 2u);
    // Without a name, Children counts every child element: the Comment and the two Records. The
    // line breaks between them are text and do not count.
    EXPECT_EQ(doc.Root().Children().size(), 3u);
    // The prefix is whatever the file bound to the schema-instance namespace.
    EXPECT_EQ(records[0].XsiType(), "MatchRecord");
    // This attribute is also called type, but its prefix is bound to urn:other, so the record
    // counts as having no type and gives an empty string.
    EXPECT_EQ(records[1].XsiType(), "");
    std::string name;
    int count = 0;
    // A start value that no default would give: if it is still 99 after the failed read, the
    // missing element left the variable alone.
    float target = 99;
    EXPECT_TRUE(records[0].ReadText("Name", name));
    // The CDATA part "Play" and the plain text "Matches" are joined into one value.
    EXPECT_EQ(name, "PlayMatches");
    EXPECT_TRUE(records[0].ReadInt("Count", count));
    EXPECT_EQ(count, 7);
    EXPECT_FALSE(records[0].ReadFloat("TargetValue", target));
    EXPECT_EQ(target, 99);
}

// Each message is looked for as a part of the error text, so a case may give the full message or
// just its end. Some cases fail while the document is parsed, the others while a field is
// converted; both must throw the same exception type.
TEST(XmlRecords, BadInputIsRefusedWithTheFileAndTheElement) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The path numbers an element from 1 when it has siblings of the same name: the second of two
    // records is Record[2], while a lone record is plain Record. In the integer case, 3000000000
    // is made of digits only but exceeds the int maximum of 2147483647.
    const Case cases[] = {
        {"", "Quests.xml: not a well-formed XML document"},
        {"<ArrayOfRecord><Record></ArrayOfRecord>", "Quests.xml: not a well-formed XML document"},
        {"<a/><b/>", "Quests.xml: not a well-formed XML document (more than one root element)"},
        {"<!-- only a comment -->", "Quests.xml: not a well-formed XML document"},
        {"<ArrayOfRecord><Record/><Record><TargetValue>ten</TargetValue></Record></ArrayOfRecord>",
         "Quests.xml: ArrayOfRecord/Record[2]/TargetValue holds 'ten', not a number"},
        {"<ArrayOfRecord><Record><Kind>Jump</Kind></Record></ArrayOfRecord>",
         "ArrayOfRecord/Record/Kind holds 'Jump', not a member name"},
        {"<ArrayOfRecord><Record><StartTime>2024-02-30T00:00:00</StartTime></Record></ArrayOfRecord>",
         "not a date and time"},
        {"<ArrayOfRecord><Record><Count>3000000000</Count></Record></ArrayOfRecord>", "not an integer"},
        {"<ArrayOfRecord><Record><Flag>yes</Flag></Record></ArrayOfRecord>", "not true or false"},
    };
    for (const Case& c : cases) {
        try {
            Read(c.text, TimeZone::Fixed(0), "Quests.xml");
            // Reached only if Read did not throw. It records a failure without leaving the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(XmlRecords, NoEntityOrDocumentTypeIsEverLoaded) {
    const char* text = R"(<?xml version="1.0"?>
<!DOCTYPE r [ <!ENTITY secret SYSTEM "file:///etc/passwd"> <!ENTITY big "xxxxxxxxxx"> ]>
<r><Name>&secret;&big;</Name></r>)";
    XmlDocumentReader doc(text, "test");
    std::string name;
    // The document type is tolerated, not refused: the document loads and Name is found. What
    // matters is that neither reference is replaced by its content.
    ASSERT_TRUE(doc.Root().ReadText("Name", name));
    // On Unix systems the named file has a line for the root account, so this word would appear if
    // the external entity had been loaded. The check below does the same for the entity defined
    // inside the document.
    EXPECT_EQ(name.find("root"), std::string::npos);
    EXPECT_EQ(name.find("xxxxxxxxxx"), std::string::npos);
}

TEST(XmlText, FloatsAreWrittenInTheShortestFormThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    // The table pins where the form changes: 1e14 is written in full and 1e15 with an exponent,
    // 0.0001 in full and 1e-5 with an exponent of at least two digits. 123456789 is stored as
    // 123456792; the eight digits 12345679 are enough to read that float back, and a zero fills
    // the last place, giving 123456790.
    const Case cases[] = {
        {4, "4"},
        {50, "50"},
        {12.75f, "12.75"},
        {0, "0"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {100000, "100000"},
        {16777216, "16777216"},
        {123456789.0f, "123456790"},
        {1e14f, "100000000000000"},
        {1e15f, "1E+15"},
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},
        {1.5e-7f, "1.5E-07"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {1e-45f, "1E-45"},
        {std::numeric_limits<float>::infinity(), "INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(XmlText::FormatFloatShortest(c.value), c.text);
}

TEST(XmlText, EveryFloatReadsBackBitForBit) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 generator(7);
    for (int i = 0; i < 200000; ++i) {
        // Random bits are used instead of random numbers in a range, so that all magnitudes turn
        // up, along with denormals and NaNs.
        const float value = std::bit_cast<float>(static_cast<uint32_t>(generator()));
        const std::string text = XmlText::FormatFloatShortest(value);
        float back = 0;
        ASSERT_TRUE(XmlText::ParseFloat(text, back)) << text;
        // The text NaN does not carry the sign or payload bits, so those cannot come back and only
        // being a NaN is checked.
        if (std::isnan(value)) {
            ASSERT_TRUE(std::isnan(back));
        } else {
            ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << text;
        }
        // Shortest: no more significant digits than the shortest round-trip form needs.
        char shortest[64];
        // Without a precision argument, to_chars gives the fewest digits that read back to the
        // same float, which makes it an independent measure for the formatter.
        const auto r = std::to_chars(shortest, shortest + 64, value, std::chars_format::scientific);
        const std::string_view s(shortest, static_cast<size_t>(r.ptr - shortest));
        // Counts digits independent of notation: the exponent is cut off, sign and point are
        // dropped, then zeros at both ends are ignored. Both "123456790" and "1.2345679e+08" come
        // to 8.
        auto significant = [](std::string_view t) {
            t = t.substr(0, t.find_first_of("eE"));
            std::string digits;
            for (char c : t)
                if (c >= '0' && c <= '9') digits.push_back(c);
            const auto first = digits.find_first_not_of('0');
            // Zero has no digit other than 0 and counts as one. The type is spelled out because
            // both returns of the lambda must have the same type.
            if (first == std::string::npos) return size_t{1};
            const auto last = digits.find_last_not_of('0');
            return last - first + 1;
        };
        if (std::isfinite(value)) {
            ASSERT_EQ(significant(text), significant(s)) << text << " vs " << s;
        }
    }
}

TEST(XmlText, FloatParsingAcceptsTheSchemaFormsOnly) {
    // Too small and too large are treated differently: 1e-50 is accepted and becomes 0, while
    // 1e39, beyond the largest float, is in the refused list below.
    const std::pair<const char*, float> good[] = {
        {" 12.75\n", 12.75f}, {"+1", 1}, {"1.", 1}, {".5", 0.5f}, {"1e3", 1000}, {"1E+3", 1000},
        {"-0", -0.0f},        {"1e-50", 0}, {"INF", std::numeric_limits<float>::infinity()},
        {"-INF", -std::numeric_limits<float>::infinity()}};
    for (const auto& [text, value] : good) {
        float out = 123;
        EXPECT_TRUE(XmlText::ParseFloat(text, out)) << text;
        // This comparison takes -0 and 0 as equal. The sign of a negative zero is compared by its
        // bits in the record tests, through the Tiny field.
        EXPECT_EQ(out, value) << text;
    }
    float nan = 0;
    EXPECT_TRUE(XmlText::ParseFloat("NaN", nan));
    EXPECT_TRUE(std::isnan(nan));
    // Special values are matched by exact spelling, so inf, nan and Infinity are refused, as are
    // hexadecimal digits, a decimal comma and an exponent without digits.
    for (const char* bad : {"", " ", "abc", "1e", "e3", ".", "-", "0x10", "1,5", "inf", "nan", "Infinity", "1e39",
                            "--1", "1 2", "+-1", "1e+"}) {
        float out = 123;
        EXPECT_FALSE(XmlText::ParseFloat(bad, out)) << bad;
        EXPECT_EQ(out, 123) << bad;
    }
    int i = 0;
    EXPECT_TRUE(XmlText::ParseInt(" -2147483648 ", i));
    // Written as a subtraction because 2147483648 does not fit an int, so the literal with a minus
    // sign in front would have a wider type.
    EXPECT_EQ(i, -2147483647 - 1);
    for (const char* bad : {"", "2147483648", "1.0", "++1", "1e3", "0x1"}) EXPECT_FALSE(XmlText::ParseInt(bad, i)) << bad;
}

TEST(XmlText, DateTimesAreWrittenWithUpToSevenDigitsAndTheOffset) {
    struct Case {
        DateTime value;
        const char* text;
    };
    // The fraction counts units of a ten-millionth of a second, and zeros at its end are dropped:
    // 2500000 gives .25, 1 gives .0000001 and 0 gives no point at all. Offsets are in minutes, so
    // -330 is -05:30. A zero offset is written as +00:00, not Z, and the minimum date has none.
    const Case cases[] = {
        {DateTime::FromCivil(2024, 5, 1, 13, 45, 12, 1234567, 180), "2024-05-01T13:45:12.1234567+03:00"},
        {DateTime::FromCivil(2026, 12, 17, 18, 30, 5, 2500000, 60), "2026-12-17T18:30:05.25+01:00"},
        {DateTime::FromCivil(2026, 12, 17, 18, 30, 5, 1, 60), "2026-12-17T18:30:05.0000001+01:00"},
        {DateTime::FromCivil(2000, 1, 2, 3, 4, 5, 0, -330), "2000-01-02T03:04:05-05:30"},
        {DateTime::FromCivil(2000, 1, 2, 3, 4, 5, 0, 0), "2000-01-02T03:04:05+00:00"},
        {DateTime::FromCivil(9999, 12, 31, 23, 59, 59, 9999999, 840), "9999-12-31T23:59:59.9999999+14:00"},
        {DateTime::MinValue(), "0001-01-01T00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(XmlText::FormatDateTime(c.value), c.text);
}

TEST(XmlText, DateTimesAreReadIntoLocalTime) {
    const TimeZone zone = TimeZone::Fixed(60);
    struct Case {
        const char* text;
        DateTime expected;
    };
    // Times with an offset go through UTC: 23:30 at -01:00 is 00:30 UTC on the next day, so 01:30
    // at +01:00, here in the next year. Digits past the seventh are cut, not rounded: .123456789
    // gives 1234567. A time without an offset is taken as already local and gets the zone's
    // offset.
    const Case cases[] = {
        {"2026-12-17T18:30:05.25+01:00", DateTime::FromCivil(2026, 12, 17, 18, 30, 5, 2500000, 60)},
        {"2026-12-17T17:30:05.25Z", DateTime::FromCivil(2026, 12, 17, 18, 30, 5, 2500000, 60)},
        {"2026-12-17T12:00:00-05:00", DateTime::FromCivil(2026, 12, 17, 18, 0, 0, 0, 60)},
        {"2026-12-31T23:30:00-01:00", DateTime::FromCivil(2027, 1, 1, 1, 30, 0, 0, 60)},
        {" 2024-02-29T00:00:00 ", DateTime::FromCivil(2024, 2, 29, 0, 0, 0, 0, 60)},
        {"2024-05-01T13:45:12.123456789+01:00", DateTime::FromCivil(2024, 5, 1, 13, 45, 12, 1234567, 60)},
        {"2024-05-01T13:45:12.5", DateTime::FromCivil(2024, 5, 1, 13, 45, 12, 5000000, 60)},
        {"0001-01-01T00:00:00", DateTime::MinValue()},
    };
    for (const Case& c : cases) {
        DateTime out;
        ASSERT_TRUE(XmlText::ParseDateTime(c.text, zone, out)) << c.text;
        EXPECT_EQ(out.Ticks(), c.expected.Ticks()) << c.text;
        EXPECT_EQ(out.OffsetMinutes(), c.expected.OffsetMinutes()) << c.text;
    }
    // Among the refused forms are 29 February in a year that is not a leap year, hour 24, a space
    // in place of the T, missing seconds, a point without digits, and offsets with one hour digit
    // or beyond 14 hours.
    for (const char* bad : {"", "2023-02-29T00:00:00", "2024-13-01T00:00:00", "2024-05-01 13:45:12",
                            "2024-05-01T24:00:00", "2024-05-01T13:60:00", "2024-05-01T13:45:12.",
                            "2024-05-01T13:45:12+3:00", "2024-05-01T13:45:12+15:00", "2024-05-01T13:45:12+01:60",
                            "0000-01-01T00:00:00", "24-05-01T13:45:12", "2024-05-01T13:45:12+01:00x",
                            "2024-05-01T13:45", "-2024-05-01T13:45:12"}) {
        DateTime out = DateTime::FromCivil(1999, 1, 1);
        EXPECT_FALSE(XmlText::ParseDateTime(bad, zone, out)) << bad;
        EXPECT_EQ(out, DateTime::FromCivil(1999, 1, 1)) << bad;
    }
    DateTime out;
    // Converted times that fall outside the calendar are refused.
    EXPECT_FALSE(XmlText::ParseDateTime("0001-01-01T00:00:00+01:00", TimeZone::Fixed(0), out));
    // Worked through: 23:59:59 at -01:00 is 00:59:59 UTC on the first day of the year 10000. The
    // case above it fails at the other end, as midnight at +01:00 is 23:00 UTC on the day before
    // the first.
    EXPECT_FALSE(XmlText::ParseDateTime("9999-12-31T23:59:59-01:00", TimeZone::Fixed(0), out));
}

// The machine's zone with its daylight-saving rule (a POSIX rule string, so no zone database
// is needed): the same UTC instant reads as a different local time in summer and in winter.
TEST(XmlText, TheSystemZoneAppliesDaylightSaving) {
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. The pointer itself
    // is used later only to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    // POSIX counts offsets westwards, so -1 means one hour ahead of UTC. Summer time runs from the
    // last Sunday of March to the last Sunday of October, ending at 03:00.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    DateTime summer, winter, unspecified;
    // These are EXPECT and not ASSERT checks on purpose: an ASSERT would leave the function at
    // once and skip restoring TZ, and later tests in the process would run in the wrong zone.
    EXPECT_TRUE(XmlText::ParseDateTime("2024-07-01T12:00:00Z", TimeZone::System(), summer));
    EXPECT_TRUE(XmlText::ParseDateTime("2024-01-15T12:00:00+00:00", TimeZone::System(), winter));
    EXPECT_TRUE(XmlText::ParseDateTime("2024-07-01T12:00:00", TimeZone::System(), unspecified));
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // The old zone is already back here. That does not matter, because each value carries the
    // offset it got when it was parsed.
    EXPECT_EQ(XmlText::FormatDateTime(summer), "2024-07-01T14:00:00+02:00");
    EXPECT_EQ(XmlText::FormatDateTime(winter), "2024-01-15T13:00:00+01:00");
    // The text had no offset, so the clock reading stays 12:00 and the zone adds the offset in
    // force on that July day.
    EXPECT_EQ(XmlText::FormatDateTime(unspecified), "2024-07-01T12:00:00+02:00");
}

TEST(XmlText, EnumsByMemberName) {
    EXPECT_EQ(XmlText::FormatEnum(RoomMode::BattleRoyale), "BattleRoyale");
    EXPECT_EQ(XmlText::FormatEnum(Kind::PlayMatches), "PlayMatches");
    // 3 lies in the gap of Kind, so there is no name to write, and formatting throws instead of
    // falling back to the number.
    EXPECT_THROW(XmlText::FormatEnum(static_cast<Kind>(3)), Engine::ArgumentOutOfRangeException);
    RoomMode mode = RoomMode::Any;
    EXPECT_TRUE(XmlText::ParseEnum(" Deathmatch\n", mode));
    EXPECT_EQ(mode, RoomMode::Deathmatch);
    // Names are matched with their case, and a number is not taken in place of a name, although 1
    // is the value of Deathmatch. Both failures leave the mode as it was.
    EXPECT_FALSE(XmlText::ParseEnum("deathmatch", mode));
    EXPECT_FALSE(XmlText::ParseEnum("1", mode));
    EXPECT_EQ(mode, RoomMode::Deathmatch);
}

}  // namespace
