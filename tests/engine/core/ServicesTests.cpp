// Random draw rules, the clock, layers and the debug log's rich text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/core/DateTime.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

// Checks small engine services by their results: random draws, calendar dates and a replaceable
// clock, layer names and masks, rich text in the log, and UTF-8 lengths. Random tests use fixed
// seeds, so a run repeats exactly and a failure can be reproduced. The clock and layer tests need
// a test runtime; the others call the services directly. The log test sends one message through
// both outputs, a file and a capturing sink, to show that they receive different text.
TEST(RandomTest, IntegerDrawsExcludeTheUpperBoundAndEmptyRangesGiveTheLowerOne) {
    Random r(42);
    struct Case {
        int lo, hi;
    };
    for (const Case c : {Case{0, 1}, Case{-20, 20}, Case{5, 5}, Case{7, 3}, Case{-3, -2}}) {
        bool sawLow = false;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.lo, c.hi);
            // An empty or reversed range, such as 5..5 or 7..3, must give the lower bound on each
            // draw, so the range checks below are skipped for it.
            if (c.hi <= c.lo) {
                ASSERT_EQ(v, c.lo) << c.lo << ".." << c.hi;
                continue;
            }
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            sawLow = sawLow || v == c.lo;
        }
        if (c.hi > c.lo) {
            EXPECT_TRUE(sawLow);
        }
    }
    // Every value of a small range comes up.
    std::vector<int> seen(40, 0);
    // Draws run from -20 to 19, and adding 20 maps them to slots 0 to 39, exactly the size of the
    // vector.
    for (int i = 0; i < 4000; ++i) ++seen[r.Range(-20, 20) + 20];
    for (int n : seen) EXPECT_GT(n, 0);
}

TEST(RandomTest, FloatDrawsIncludeBothBounds) {
    Random r(7);
    for (int i = 0; i < 10000; ++i) {
        const float v = r.Range(2.0f, 3.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 3.0f);
        const float u = r.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_EQ(r.Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random a(123), b(123), c(124);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.NextUInt();
        ASSERT_EQ(x, b.NextUInt());
        // Once a difference is found the short circuit stops drawing from c; one difference is all
        // the test needs.
        differs = differs || x != c.NextUInt();
    }
    EXPECT_TRUE(differs);
}

TEST(DateTimeTest, CivilFieldsRoundTripAndDaysAdvance) {
    const DateTime d = DateTime::FromCivil(2024, 2, 28, 23, 59, 30, 1234567, 180);
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 28);
    EXPECT_EQ(d.Hour(), 23);
    EXPECT_EQ(d.Minute(), 59);
    EXPECT_EQ(d.Second(), 30);
    EXPECT_EQ(d.SubSecondTicks(), 1234567);
    const DateTime next = d.AddDays(1);
    EXPECT_EQ(next.Month(), 2);
    EXPECT_EQ(next.Day(), 29);  // a leap year
    EXPECT_EQ(next.AddDays(1).Month(), 3);
    EXPECT_EQ(DateTime::MinValue().Year(), 1);
    EXPECT_EQ(DateTime::MinValue().Month(), 1);
    EXPECT_EQ(DateTime::MinValue().Day(), 1);
}

TEST(DateTimeTest, AFakeClockMovesOnlyWhenTold) {
    Testing::TestRuntime t;
    const DateTime start = DateTime::FromCivil(2026, 12, 31, 23, 0, 0);
    auto clock = std::make_unique<FakeClock>(start);
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards and the
    // runtime then owns the clock.
    FakeClock* fake = clock.get();
    t.runtime.SetClock(std::move(clock));
    t.Frames(10);
    EXPECT_EQ(t.runtime.Clock().Now(), start);
    // 3600 seconds after 23:00 on 31 December is midnight, so year and day both roll over.
    fake->Advance(3600);
    EXPECT_EQ(t.runtime.Clock().Now().Year(), 2027);
    EXPECT_EQ(t.runtime.Clock().Now().Day(), 1);
}

TEST(LayersTest, NamesAndMasksComeFromTheProjectFile) {
    Testing::TestRuntime t;
    Layers& layers = t.runtime.GetLayers();
    EXPECT_EQ(layers.NameToLayer("Player"), 8);
    EXPECT_EQ(layers.LayerToName(9), "Projectile");
    EXPECT_EQ(layers.NameToLayer("Nope"), -1);
    // The unknown name adds no bit: 256 | 512 = 768. Its layer number of -1 must not be used as a
    // shift.
    EXPECT_EQ(layers.GetMask({"Player", "Projectile", "Nope"}), (1u << 8) | (1u << 9));
}

TEST(LogTest, RichTextBecomesColourOnATerminalAndIsStrippedElsewhere) {
    const std::string line = "<color=green>EXP:10; Coins:5</color> <b>done</b>";
    EXPECT_EQ(Debug::StripRichText(line), "EXP:10; Coins:5 done");
    EXPECT_EQ(Debug::RichTextToAnsi("<color=green>ok</color>"), "\x1b[32mok\x1b[0m");
    // Angle brackets that are not tags stay.
    EXPECT_EQ(Debug::StripRichText("a < b > c <unknown>"), "a < b > c <unknown>");

    Testing::TempDir dir;
    const auto file = dir.Path() / "log.txt";
    Testing::LogCapture capture;  // keep stderr quiet
    Debug::SetLogFile(file.string());
    Debug::LogWarning(line);
    Debug::SetLogFile("");
    std::ifstream in(file);
    std::string written;
    std::getline(in, written);
    // The file gets a level prefix and the text without tags, while the sink below still sees the
    // tags.
    EXPECT_EQ(written, "warning: EXP:10; Coins:5 done");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].second, line);  // sinks get the message as raised
}

}  // namespace

#include "engine/core/Utf8.h"

namespace {
TEST(Utf8Test, CountsAndCutsCharactersNotBytes) {
    // Each of these Cyrillic letters takes two bytes, so a byte count would give 10.
    EXPECT_EQ(Engine::Utf8::Length("Игрок"), 5u);
    EXPECT_EQ(Engine::Utf8::Truncate("Игрок-Победитель", 5), "Игрок");
    EXPECT_EQ(Engine::Utf8::Truncate("abc", 5), "abc");
    // The second character is two bytes long; the cut falls before it and leaves no half character
    // behind.
    EXPECT_EQ(Engine::Utf8::Truncate("aé", 1), "a");
}
}  // namespace
