/*
 * Checks how the data and cache folders are chosen and how files inside the data folder are
 * written, read, appended, renamed and removed. The path rules are tested through static functions
 * that take the settings as arguments, so the real environment plays no part. The file tests each
 * build a DataFolder on a temporary directory of their own and can run in any order. Several of
 * them also list the directory afterwards, because a temporary file left behind would not show in
 * what ReadFile returns.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/DataFolder.h"
#include "engine/platform/PlatformError.h"
#include "support/TestSupport.h"

namespace {

using Engine::DataFolder;

// The first usable source wins. A command line path is taken exactly as given, even a relative
// one, while the XDG and home paths get the game's own subfolder added.
TEST(DataFolder, ResolvesCommandLineThenXdgThenHome) {
    struct Case {
        const char* commandLine;
        // Null stands for an unset variable and "" for one set to nothing; both fall through to
        // the home folder.
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/saves", "/xdg", "/home/p", "/saves"},
        {"relative/saves", "/xdg", "/home/p", "relative/saves"},
        {"", "/xdg", "/home/p", "/xdg/thicket"},
        {"", nullptr, "/home/p", "/home/p/.local/share/thicket"},
        {"", "", "/home/p", "/home/p/.local/share/thicket"},
        // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
        {"", "xdg", "/home/p", "/home/p/.local/share/thicket"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolder::Resolve(c.commandLine, c.xdg, c.home), std::filesystem::path(c.expected))
            << c.commandLine << " | " << (c.xdg ? c.xdg : "(unset)");
}

TEST(DataFolder, TheCacheFolderIsXdgCacheHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/xdg-cache", "/home/p", "/xdg-cache/thicket"},
        {nullptr, "/home/p", "/home/p/.cache/thicket"},
        {"", "/home/p", "/home/p/.cache/thicket"},
        {"cache", "/home/p", "/home/p/.cache/thicket"},  // relative: ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolder::ResolveCache(c.xdg, c.home), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
}

TEST(DataFolder, IsCreatedOnFirstWriteAndReadsBackWhatWasWritten) {
    Testing::TempDir dir;
    // Neither level exists yet, so the first write has to create both.
    const DataFolder folder(dir.Path() / "a" / "b");
    EXPECT_FALSE(std::filesystem::exists(folder.Root()));
    // A missing file reads as nullopt, distinct from the empty string that an empty file gives
    // further down.
    EXPECT_EQ(folder.ReadFile("WatchAdsDateTime.xml"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder.Root()));  // a read creates nothing

    folder.WriteFileAtomically("WatchAdsDateTime.xml", "first");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Root()));
    EXPECT_EQ(folder.ReadFile("WatchAdsDateTime.xml"), "first");
    const std::string big(300000, 'q');
    folder.WriteFileAtomically("WatchAdsDateTime.xml", big);
    EXPECT_EQ(folder.ReadFile("WatchAdsDateTime.xml"), big);
    // Going from 300000 bytes to none shows that a write replaces the content entirely, with no
    // tail of the longer file left.
    folder.WriteFileAtomically("WatchAdsDateTime.xml", "");
    EXPECT_EQ(folder.ReadFile("WatchAdsDateTime.xml"), "");
    // Nothing but the file itself is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Root())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(DataFolder, AFailedWriteLeavesTheOldFileWhole) {
    Testing::TempDir dir;
    const DataFolder folder(dir.Path());
    folder.WriteFileAtomically("quests.xml", "old");
    // The target is a folder: the final rename fails after the new bytes were written aside.
    std::filesystem::create_directory(dir.Path() / "blocked.xml");
    std::filesystem::create_directory(dir.Path() / "blocked.xml" / "inside");
    // A file cannot be renamed onto a directory, so the write gets as far as its last step and
    // must then clean up after itself.
    EXPECT_THROW(folder.WriteFileAtomically("blocked.xml", "new"), Engine::PlatformError);
    EXPECT_EQ(folder.ReadFile("quests.xml"), "old");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Root())) ++entries;
    EXPECT_EQ(entries, 2u);  // quests.xml and the folder: no temporary left
}

TEST(DataFolder, LeftoversOfAKilledWriteAreRemovedAtStartUp) {
    Testing::TempDir dir;
    const DataFolder folder(dir.Path());
    folder.WriteFileAtomically("quests.xml", "whole");
    // The stream is a temporary object, closed at the end of the statement, so the file is
    // complete on disk before the clean-up runs.
    std::ofstream(dir.Path() / ".quests.xml.tmp-4242-0") << "half";
    // Starts with a dot like a leftover but lacks the .tmp- part, so the clean-up must leave it
    // alone.
    std::ofstream(dir.Path() / ".keep") << "not ours";
    EXPECT_EQ(folder.RemoveStaleTemporaries(), 1u);
    EXPECT_EQ(folder.ReadFile("quests.xml"), "whole");
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / ".keep"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / ".quests.xml.tmp-4242-0"));
}

TEST(DataFolder, RefusesNamesThatCouldLeaveTheFolder) {
    Testing::TempDir dir;
    const DataFolder folder(dir.Path());
    // Covers the empty name, the parent folder, a leading dot, both kinds of slash, a control
    // character and an absolute path.
    for (const char* name : {"", "..", ".hidden", "../escape.xml", "sub/file.xml", "a\\b", "line\nfeed",
                             "/etc/passwd"}) {
        EXPECT_FALSE(DataFolder::IsValidFileName(name)) << name;
        // A bad name is the caller's mistake and throws invalid_argument, unlike the PlatformError
        // of a failed write.
        EXPECT_THROW(folder.WriteFileAtomically(name, "x"), std::invalid_argument) << name;
        EXPECT_THROW((void)folder.ReadFile(name), std::invalid_argument) << name;
    }
    // Two dots are refused as a whole name but allowed inside one, and letters outside ASCII are
    // accepted.
    for (const char* name : {"CurrentDailyQuests.xml", "preferences.sqlite3", "Ёж.json", "a..b"})
        EXPECT_TRUE(DataFolder::IsValidFileName(name)) << name;
}

TEST(DataFolder, ReadRefusesFilesOverTheLimit) {
    Testing::TempDir dir;
    const DataFolder folder(dir.Path());
    folder.WriteFileAtomically("big", std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes pass at 1000. One byte over throws instead of returning a
    // shortened text.
    EXPECT_EQ(folder.ReadFile("big", 1000)->size(), 1000u);
    EXPECT_THROW((void)folder.ReadFile("big", 999), Engine::PlatformError);
}

TEST(DataFolder, AppendAddsToTheEndAndRenameReplaces) {
    Testing::TempDir dir;
    const DataFolder folder(dir.Path() / "new");
    // Appending creates the folder and the file when they are missing.
    folder.AppendToFile("log.jsonl", "one\n");
    folder.AppendToFile("log.jsonl", "two\n");
    EXPECT_EQ(folder.ReadFile("log.jsonl"), "one\ntwo\n");
    EXPECT_EQ(folder.FileSize("log.jsonl"), 8u);
    // A missing file has size 0, the same as an empty one; use Exists to tell them apart.
    EXPECT_EQ(folder.FileSize("missing"), 0u);
    folder.WriteFileAtomically("log.jsonl.1", "older");
    // The target already exists and is overwritten, so its old text is gone.
    EXPECT_TRUE(folder.RenameFile("log.jsonl", "log.jsonl.1"));
    EXPECT_EQ(folder.ReadFile("log.jsonl.1"), "one\ntwo\n");
    EXPECT_FALSE(folder.Exists("log.jsonl"));
    // The source was moved away above; a missing source gives false, not an exception.
    EXPECT_FALSE(folder.RenameFile("log.jsonl", "other"));
    EXPECT_TRUE(folder.RemoveFile("log.jsonl.1"));
    // The result tells whether there was a file to remove, so a second call gives false.
    EXPECT_FALSE(folder.RemoveFile("log.jsonl.1"));
}

}  // namespace
