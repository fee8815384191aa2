#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "PreferenceCrashPattern.h"
#include "engine/platform/PlatformError.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/PreferenceStoreInUseError.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

using Engine::PreferenceStore;

// The helper program, with its standard input and output on pipes.
class Child {
public:
    Child(const std::string& mode, const std::filesystem::path& dir) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string program = PREFERENCE_CRASH_CHILD;
        const std::string dirText = dir.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode.c_str()),
                        const_cast<char*>(dirText.c_str()), nullptr};
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start " + program);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        if (input >= 0) ::close(input);
        if (output >= 0) ::close(output);
    }

    // Reads what the child wrote, waiting at most `timeoutMs` for something new; false at end.
    bool ReadSome(int timeoutMs) {
        pollfd p{output, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0) return false;
        text.append(buffer, static_cast<size_t>(n));
        return true;
    }
    bool WaitForLine(const std::string& prefix, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (text.find(prefix) != std::string::npos) return true;
            if (!ReadSome(10)) return text.find(prefix) != std::string::npos;
        }
        return false;
    }
    void Kill() {
        ::kill(pid, SIGKILL);
        Wait();
        while (ReadSome(1000)) {
        }
    }
    void CloseInput() {
        ::close(input);
        input = -1;
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    const std::string& Output() const { return text; }

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string text;
};

std::map<std::string, PreferenceCrashPattern::Value> Contents(const PreferenceStore& store) {
    std::map<std::string, PreferenceCrashPattern::Value> state;
    for (const auto& key : store.Keys()) {
        // Each pattern key has one kind; read it as that kind and check it holds no other.
        if (key == "float")
            state[key] = store.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
        else if (key == "text")
            state[key] = store.GetString(key, "<not a string>");
        else
            state[key] = store.GetInt(key, std::numeric_limits<int>::min());
    }
    return state;
}

TEST(PreferenceStore, TypedValuesDefaultsAndKindMismatch) {
    Testing::TempDir dir;
    PreferenceStore store(dir.Path());
    EXPECT_EQ(store.GetInt("SoftCoins", 500), 500);
    EXPECT_EQ(store.GetString("PlayerNickname", "Player"), "Player");
    EXPECT_FALSE(store.HasKey("SoftCoins"));

    store.SetInt("SoftCoins", 2147483647);
    store.SetFloat("Volume", 0.1f);
    store.SetString("PlayerNickname", "Ёжик \"<>\"");
    EXPECT_EQ(store.GetInt("SoftCoins", 0), 2147483647);
    EXPECT_EQ(store.GetFloat("Volume", 0), 0.1f);
    EXPECT_EQ(store.GetString("PlayerNickname"), "Ёжик \"<>\"");
    // A key holding another kind reads as the caller's default, as a missing key does.
    EXPECT_EQ(store.GetInt("PlayerNickname", -7), -7);
    EXPECT_EQ(store.GetFloat("SoftCoins", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("Volume", "x"), "x");
    // A new kind replaces the old value.
    store.SetString("SoftCoins", "many");
    EXPECT_EQ(store.GetInt("SoftCoins", 1), 1);
    EXPECT_EQ(store.GetString("SoftCoins"), "many");
}

TEST(PreferenceStore, SavedValuesSurviveReopenAndUnsavedOnesDoNot) {
    Testing::TempDir dir;
    const std::string binary("a\0b\xff", 4);
    {
        PreferenceStore store(dir.Path());
        store.SetInt("Exp", -40);
        store.SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
        store.SetFloat("Inf", -std::numeric_limits<float>::infinity());
        store.SetFloat("Small", 1e-45f);
        store.SetString("Empty", "");
        store.SetString("Binary", binary);
        store.SetString("", "empty key");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
        store.SetInt("Exp", 99);  // never saved
        store.SetInt("Unsaved", 1);
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    PreferenceStore store(dir.Path());
    EXPECT_FALSE(store.WasReset());
    EXPECT_EQ(store.GetInt("Exp", 0), -40);
    EXPECT_FALSE(store.HasKey("Unsaved"));
    EXPECT_TRUE(std::isnan(store.GetFloat("NaN", 0)));
    EXPECT_EQ(store.GetFloat("Inf", 0), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.GetFloat("Small", 0), 1e-45f);
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_EQ(store.GetString("Binary"), binary);
    EXPECT_EQ(store.GetString(""), "empty key");
}

// Writes that belong together: saves inside a batch wait for its commit; a batch abandoned by an
// exception puts every value back, even when an outer batch commits afterwards.
TEST(PreferenceStore, ABatchIsSavedWholeOrNotAtAll) {
    Testing::TempDir dir;
    {
        PreferenceStore store(dir.Path());
        store.SetInt("SoftCoins", 500);
        store.SetInt("Exp", 70);
        ASSERT_TRUE(store.Save());
        {
            PreferenceStore::Batch payment(store);
            store.SetInt("SoftCoins", 900);
            EXPECT_TRUE(store.Save());  // held for the batch
            store.SetInt("Exp", 110);
            {
                PreferenceStore::Batch inner(store);
                store.SetString("Note", "inner");
                EXPECT_TRUE(inner.Commit());
            }
            EXPECT_TRUE(store.HasUnsavedChanges());
            EXPECT_TRUE(payment.Commit());
        }
        EXPECT_FALSE(store.HasUnsavedChanges());

        store.SetInt("HardCoins", 3);  // pending before the batch, and kept pending after it
        try {
            PreferenceStore::Batch payment(store);
            store.SetInt("SoftCoins", 1);
            store.Save();
            throw std::runtime_error("interrupted between the writes");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(store.GetInt("SoftCoins"), 900);
        EXPECT_EQ(store.GetInt("HardCoins"), 3);
        EXPECT_TRUE(store.HasUnsavedChanges());

        {
            PreferenceStore::Batch outer(store);
            store.SetInt("Exp", 5);
            {
                PreferenceStore::Batch inner(store);  // left without a commit
                store.SetInt("SoftCoins", 2);
            }
            EXPECT_FALSE(outer.Commit()) << "half of a payment is not saved";
        }
        EXPECT_EQ(store.GetInt("SoftCoins"), 900);
        EXPECT_EQ(store.GetInt("Exp"), 110);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(dir.Path());
    EXPECT_EQ(store.GetInt("SoftCoins"), 900);
    EXPECT_EQ(store.GetInt("Exp"), 110);
    EXPECT_EQ(store.GetString("Note"), "inner");
    EXPECT_EQ(store.GetInt("HardCoins"), 3);
}

TEST(PreferenceStore, DeleteKeyAndDeleteAllTakeEffectAtSave) {
    Testing::TempDir dir;
    {
        PreferenceStore store(dir.Path());
        for (const char* key : {"a", "b", "c"}) store.SetInt(key, 1);
        ASSERT_TRUE(store.Save());
        store.DeleteKey("a");
        EXPECT_FALSE(store.HasKey("a"));
        ASSERT_TRUE(store.Save());
    }
    {
        PreferenceStore store(dir.Path());
        EXPECT_EQ(store.Keys(), (std::vector<std::string>{"b", "c"}));
        store.DeleteAll();
        store.SetInt("after", 2);  // set after the delete-all, in the same save
        EXPECT_EQ(store.Keys(), std::vector<std::string>{"after"});
        ASSERT_TRUE(store.Save());
    }
    {
        PreferenceStore store(dir.Path());
        EXPECT_EQ(store.Keys(), std::vector<std::string>{"after"});
        store.DeleteAll();  // not saved: everything comes back
    }
    PreferenceStore store(dir.Path());
    EXPECT_EQ(store.GetInt("after", 0), 2);
}

TEST(PreferenceStore, ASecondGameOnTheSameFolderGetsAClearError) {
    Testing::TempDir dir;
    auto expectInUse = [&] {
        try {
            PreferenceStore second(dir.Path());
            ADD_FAILURE() << "a second store opened on a folder in use";
        } catch (const Engine::PreferenceStoreInUseError& e) {
            EXPECT_NE(std::string(e.what()).find("in use by another running game"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(dir.Path().string()), std::string::npos) << e.what();
        }
    };
    {
        PreferenceStore first(dir.Path());
        first.SetInt("SoftCoins", 10);
        ASSERT_TRUE(first.Save());
        expectInUse();
        // The refused opener changed nothing.
        EXPECT_EQ(first.GetInt("SoftCoins", 0), 10);
        first.SetInt("SoftCoins", 11);
        EXPECT_TRUE(first.Save());
    }
    // Another process holding it.
    Child holder("hold", dir.Path());
    ASSERT_TRUE(holder.WaitForLine("READY", 20000)) << holder.Output();
    expectInUse();
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    // Released with the process: a store opens again and holds the last save.
    PreferenceStore again(dir.Path());
    EXPECT_EQ(again.GetInt("SoftCoins", 0), 11);
}

// Ways a database file gets damaged on a player's disk.
struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path& file);
};

void OverwriteWithText(const std::filesystem::path& file) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "this is not a database, it is a shopping list";
}
void ScrambleHeader(const std::filesystem::path& file) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(0);
    f << std::string(100, '\x5a');
}
void ScrambleBody(const std::filesystem::path& file) {
    const auto size = std::filesystem::file_size(file);
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    // Every page after the first gets garbage in its middle: tree pages become unreadable.
    for (std::uintmax_t page = 4096; page + 4096 <= size; page += 4096) {
        f.seekp(static_cast<std::streamoff>(page + 8));
        f << std::string(600, '\x7f');
    }
}
void Truncate(const std::filesystem::path& file) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2 + 100);
}
// The header's schema format number (bytes 44..47) beyond any SQLite knows: it refuses the file
// as an "unsupported file format", which once stopped the game from starting at all.
void UnknownSchemaFormat(const std::filesystem::path& file) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(44);
    f.write("\0\0\0\x09", 4);
}

class PreferenceStoreDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(PreferenceStoreDamage, IsMovedAsideAndAFreshStoreStarts) {
    Testing::TempDir dir;
    std::filesystem::path database;
    {
        PreferenceStore store(dir.Path());
        // Enough rows for a database of several pages.
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(50, 'x'));
        ASSERT_TRUE(store.Save());
        database = store.DatabasePath();
    }
    // Closing the last connection folded the log into the database: the damage hits the data.
    ASSERT_FALSE(std::filesystem::exists(database.string() + "-wal"));
    GetParam().apply(database);

    Testing::LogCapture log;
    {
        PreferenceStore store(dir.Path());
        EXPECT_TRUE(store.WasReset());
        ASSERT_FALSE(store.DamagedFilePath().empty());
        EXPECT_TRUE(std::filesystem::exists(store.DamagedFilePath()));
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_EQ(log.Count("preference store was damaged"), 1u);
        store.SetInt("SoftCoins", 500);
        EXPECT_TRUE(store.Save());
    }
    // Told once: the next start finds a sound store.
    PreferenceStore store(dir.Path());
    EXPECT_FALSE(store.WasReset());
    EXPECT_EQ(store.GetInt("SoftCoins", 0), 500);
    EXPECT_EQ(log.Count("preference store was damaged"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreferenceStoreDamage,
                         ::testing::Values(Damage{"Text", &OverwriteWithText}, Damage{"Header", &ScrambleHeader},
                                           Damage{"Body", &ScrambleBody}, Damage{"Truncated", &Truncate},
                                           Damage{"SchemaFormat", &UnknownSchemaFormat}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceStore, AFolderThatCannotBeCreatedIsReported) {
    Testing::TempDir dir;
    std::ofstream(dir.Path() / "file") << "x";
    EXPECT_THROW(PreferenceStore(dir.Path() / "file" / "sub"), Engine::PlatformError);
}

// The stored state after a save survives the process being killed at any moment: a child saves
// iteration after iteration and is killed at random times; every reopened store must hold
// exactly one whole iteration, the last one whose save completed (or the one being saved, when
// its commit had finished but its report had not been written yet).
TEST(PreferenceStore, KilledAtRandomMomentsKeepsExactlyTheLastCompletedSave) {
    Testing::TempDir dir;
    std::mt19937 generator(20240501);
    std::uniform_int_distribution<int> delayMs(0, 25);
    int verified = 0;  // iteration found by the previous check
    int completedSaves = 0;
    const int kills = 200;
    for (int round = 0; round < kills; ++round) {
        Child child("loop", dir.Path());
        // Killed sometimes while it opens the store, mostly while it saves.
        if (round % 10 != 0) {
            ASSERT_TRUE(child.WaitForLine("READY", 20000)) << child.Output();
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(generator));
        while (std::chrono::steady_clock::now() < until) child.ReadSome(1);
        child.Kill();

        int lastStarted = verified, lastDone = verified;
        std::istringstream lines(child.Output());
        std::string tag;
        while (lines >> tag) {
            if (tag == "S" || tag == "D") {
                int k;
                lines >> k;
                (tag == "S" ? lastStarted : lastDone) = k;
            } else if (tag == "RESET") {
                FAIL() << "the store was found damaged at round " << round;
            } else if (tag != "READY") {
                std::string rest;
                std::getline(lines, rest);
                FAIL() << "child said: " << tag << rest;
            }
        }

        PreferenceStore store(dir.Path());
        ASSERT_FALSE(store.WasReset()) << "round " << round;
        const int found = store.GetInt("iter", 0);
        ASSERT_TRUE(found == lastDone || (found == lastStarted && lastStarted == lastDone + 1))
            << "round " << round << ": the store holds iteration " << found << ", the last completed save was "
            << lastDone << " and the last started " << lastStarted;
        ASSERT_EQ(Contents(store), PreferenceCrashPattern::Expected(found)) << "round " << round << ", iteration " << found;
        completedSaves += found - verified;
        verified = found;
    }
    // The kills must have hit a store that was really being written.
    EXPECT_GT(completedSaves, kills);
}

}  // namespace
