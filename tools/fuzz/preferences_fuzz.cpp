// Fuzz target: the saved preferences as the game reads them. The store is an SQLite file in the
// player's data folder that a hand edit, another build or a damaged disk may change, so the input
// becomes its rows, one per line:
//     <key> <kind> i:<integer> | r:<real> | t:<text> | n
// (the kind column as stored: 0 whole number, 1 number, 2 text; any other is what a newer build
// might write). An input that starts like an SQLite file is the database file itself.
// The game's readers then run over the store: settings, profile, counters, advertisement
// counters and delays, the selection and the owned lists, and the writes a match and an
// advertisement make afterwards. Whatever was stored, what they read lies in its range and
// growth saturates.
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Ads/AdsDateTimeManager.h"
#include "FuzzSupport.h"
#include "Managers/Repository/AdRepository.h"
#include "Managers/CharacterService.h"
#include "Managers/GameManager.h"
#include "Managers/PrefsDataManager.h"
#include "Managers/WeaponService.h"
#include "Settings/PlayerProfile.h"
#include "Settings/Prefs.h"
#include "Settings/Settings.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"

using Fuzz::Check;
using namespace Development;
using Settings::CoinType;

namespace {

constexpr std::string_view SqliteHeader("SQLite format 3\0", 16);

void Bind(sqlite3_stmt* insert, std::string_view value) {
    if (value.size() >= 2 && value[1] == ':') {
        const std::string text(value.substr(2));
        switch (value[0]) {
            case 'i': sqlite3_bind_int64(insert, 3, std::strtoll(text.c_str(), nullptr, 10)); return;
            case 'r': sqlite3_bind_double(insert, 3, std::strtod(text.c_str(), nullptr)); return;
            case 't': sqlite3_bind_text(insert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); return;
            default: break;
        }
    }
    sqlite3_bind_null(insert, 3);
}

// Writes the rows straight into the store's table, as any other writer of the file could.
void WriteRows(const std::filesystem::path& database, std::string_view rows) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(database.c_str(), &db) == SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO preferences(key, kind, value) VALUES(?1, ?2, ?3)", -1, &insert,
                             nullptr) == SQLITE_OK);
    while (!rows.empty()) {
        const size_t end = rows.find('\n');
        std::string_view line = rows.substr(0, end);
        rows = end == std::string_view::npos ? std::string_view() : rows.substr(end + 1);
        const size_t a = line.find(' ');
        if (a == std::string_view::npos) continue;
        const size_t b = line.find(' ', a + 1);
        const std::string key(line.substr(0, a));
        const std::string kind(line.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, std::strtoll(kind.c_str(), nullptr, 10));
        Bind(insert, b == std::string_view::npos ? std::string_view() : line.substr(b + 1));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

int CountOfGames(Engine::PreferenceStore& store) {
    return Settings::ReadStoredInt(store, Managers::GameManager::CountOfGamesKey, 0, 0);
}

std::filesystem::path PrepareFolder(std::string_view bytes) {
    // A folder per input: the game does some things once per store file and run.
    static int serial = 0;
    static std::filesystem::path previous;
    if (!previous.empty()) std::filesystem::remove_all(previous);
    const auto folder = Fuzz::EmptyFolder("prefs-" + std::to_string(serial++));
    previous = folder;
    const auto database = folder / Engine::PreferenceStore::DefaultFileName;
    if (bytes.substr(0, SqliteHeader.size()) == SqliteHeader) {
        Fuzz::WriteFile(database, bytes);
    } else {
        { Engine::PreferenceStore create(folder); }  // makes the table
        WriteRows(database, bytes);
    }
    return folder;
}

// One runtime for the whole run, so the templates are read once; each input gets a data folder
// and a store of its own, and fresh components reading them.
Engine::Runtime& SharedRuntime() {
    static Engine::Runtime runtime([] {
        Engine::RuntimeOptions options;
        options.dataDir = THICKET_FUZZ_DATA_DIR;
        options.seed = 1;
        options.clock = std::make_unique<Engine::FakeClock>(Engine::DateTime::FromCivil(2026, 12, 24, 18, 30, 0, 0, 180));
        return options;
    }());
    return runtime;
}

void ReadAndPlay(const std::filesystem::path& folder) {
    Engine::Runtime& runtime = SharedRuntime();
    runtime.AddSystem<Engine::DataFolder>(folder);
    auto& store = runtime.AddSystem<Engine::PreferenceStore>(folder);
    if (!Managers::Repository::AdRepository::Instance())
        runtime.Instantiate(runtime.Resources().RequireTemplate("Balance\\Repositories"));
    Engine::SceneObject& object = runtime.CreateObject("Managers");
    auto* settings = object.AddComponent<Settings::Settings>();
    auto* profile = object.AddComponent<Settings::PlayerProfile>();
    auto* ads = object.AddComponent<Ads::AdsDateTimeManager>();
    runtime.Frame(1.0f / 60.0f);

    const FrameRate rate = settings->GetFrameRateSetting();
    Check(rate == FrameRate::Rate30 || rate == FrameRate::Rate60);
    for (const float volume : {settings->GetMusicVolume(), settings->GetEffectsVolume()})
        Check(volume >= 0.0f && volume <= 1.0f);
    (void)settings->GetSoundSetting();
    (void)settings->GetFullscreenSetting();

    Check(profile->SoftCoins() >= 0 && profile->HardCoins() >= 0 && profile->PlayerExp() >= 0);
    Check(profile->GetPlayerLevel() >= 1);
    Check(profile->PastGoal <= profile->PlayerExp() &&
          (profile->PlayerExp() < profile->CurrentGoal || profile->CurrentGoal == INT_MAX));
    Check(CountOfGames(store) >= 0);

    for (const CoinType type : {CoinType::Soft, CoinType::Hard}) {
        const int delay = ads->DelaySeconds(type, ads->Counter(type));
        Check(delay >= 0 && delay <= Ads::AdsDateTimeManager::MaxDelaySeconds);
        Check(std::isfinite(ads->SecondsLeft(type)));
        Check(ads->Reward(type) >= 0);
    }
    Check(!Ads::AdsDateTimeManager::FormatTimeLeft(ads->SecondsLeft(CoinType::Soft)).empty());

    Managers::PrefsDataManager selection(runtime);
    (void)selection.LoadSelectedCharacter();
    (void)selection.LoadSelectedWeapon();
    Check(Managers::CharacterService::GetBoughtCharacterCount(runtime) >= 0);
    Check(Managers::WeaponService::GetBoughtWeaponCount(runtime) >= 0);

    // What the game writes after a match and after advertisements.
    Managers::GameManager::IncreaseCountOfGames(runtime);
    Check(CountOfGames(store) >= 1);
    const int soft = profile->SoftCoins();
    profile->IncreaseCoins(CoinType::Soft, INT_MAX);
    Check(profile->SoftCoins() == INT_MAX);
    profile->IncreaseCoins(CoinType::Hard, 10);
    profile->IncreaseExp(INT_MAX);
    Check(profile->PlayerExp() == INT_MAX);
    (void)soft;
    for (int i = 0; i < 4; ++i) {
        Check(ads->GrantAdReward(CoinType::Soft, Ads::AdsDateTimeManager::CounterRule::Cycle) >= 0);
        Check(ads->GrantAdReward(CoinType::Hard, Ads::AdsDateTimeManager::CounterRule::CountOn) >= 0);
        Check(ads->Counter(CoinType::Soft) >= 1 && ads->Counter(CoinType::Hard) >= 1);
    }
    Check(profile->HardCoins() >= 0);
    runtime.NotifyPause(true);
    Check(!store.HasUnsavedChanges());
    runtime.NotifyPause(false);
    runtime.Destroy(object);
    runtime.Frame(1.0f / 60.0f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLog();
    SharedRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadAndPlay(PrepareFolder(bytes));
    return 0;
}
