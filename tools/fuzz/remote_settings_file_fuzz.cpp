// Fuzz target: a remote settings file (`--remote-settings FILE`, or the configured source) as the
// game fetches and uses it. The input is the file's bytes; a last byte of 1, 2 or 3 is dropped
// and makes the path a named pipe nobody writes, a folder, or a link to the file instead.
// A fetch always completes, in the next frame, without blocking; it updates exactly when the
// path is a regular file within the size limit holding a document the parser accepts; and
// every balance repository then holds, for each item, its default or a value inside its key's
// range.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "Character/Repositories/CharacterRepositories.h"
#include "FuzzSupport.h"
#include "Managers/Repository/AdRepository.h"
#include "Perks/Repository/PerkAvailableRepository.h"
#include "Perks/Repository/PerkValueRepository.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "engine/core/Runtime.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/RemoteSettingsDocument.h"

using Fuzz::Check;
using namespace Development;

namespace {

constexpr std::size_t MaxBytes = 2048;  // small, so that both sides of the limit are reached

template <class Repository>
int CheckRepository() {
    const Repository* repository = Repository::Instance();
    Check(repository != nullptr);
    for (const auto& item : repository->Items()) {
        using T = std::remove_cv_t<decltype(item.Current)>;
        if constexpr (std::is_floating_point_v<T>) Check(std::isfinite(item.Current));
        if constexpr (Repository::HasRange)
            Check(item.Current == item.Default || (item.Current >= item.Minimum && item.Current <= item.Maximum));
    }
    return 1;
}

int CheckEveryRepository() {
    using namespace Weapons::Repositories;
    using namespace Character::Repositories;
    return CheckRepository<WeaponBulletsInHolderRepository>() + CheckRepository<WeaponCriticalChanceRepository>() +
           CheckRepository<WeaponDamageRepository>() + CheckRepository<WeaponFireRateRepository>() +
           CheckRepository<WeaponRangeRepository>() + CheckRepository<WeaponReloadTimeRepository>() +
           CheckRepository<WeaponProjectileSpeedRepository>() + CheckRepository<WeaponSoftCostRepository>() +
           CheckRepository<WeaponHardCostRepository>() + CheckRepository<WeaponOpenLevelRepository>() +
           CheckRepository<CharacterSoftCostRepository>() + CheckRepository<CharacterHardCostRepository>() +
           CheckRepository<CharacterOpenLevelRepository>() + CheckRepository<CharacterFireImmunityRepository>() +
           CheckRepository<CharacterPoisonImmunityRepository>() + CheckRepository<CharacterMovementSpeedRepository>() +
           CheckRepository<Managers::Repository::AdRepository>() + CheckRepository<Perks::Repository::PerkAvailableRepository>() +
           CheckRepository<Perks::Repository::PerkValueRepository>();
}

struct Game {
    Engine::Runtime runtime{[] {
        Engine::RuntimeOptions options;
        options.dataDir = THICKET_FUZZ_DATA_DIR;
        options.seed = 1;
        return options;
    }()};
    Engine::RemoteSettings* remote = nullptr;
    Engine::SceneObject* repositories = nullptr;
    int completions = 0;
    bool updated = false;

    Game() {
        Engine::RemoteSettingsOptions options;
        options.MaxBodyBytes = MaxBytes;
        remote = &runtime.AddSystem<Engine::RemoteSettings>(options);
        remote->AddCompletionListener([this](bool u) {
            ++completions;
            updated = u;
        });
        repositories = &runtime.Instantiate(runtime.Resources().RequireTemplate("Balance\\Repositories"));
        runtime.Frame(1.0f / 60.0f);  // the repositories start and listen
    }
};

Game& SharedGame() {
    static Game game;
    return game;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLog();
    SharedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int kind = 0;
    if (!bytes.empty() && bytes.back() >= 1 && bytes.back() <= 3) {
        kind = bytes.back();
        bytes.remove_suffix(1);
    }
    const auto folder = Fuzz::EmptyFolder("remote");
    const auto file = folder / "remote.json";
    auto path = file;
    Fuzz::WriteFile(file, bytes);
    if (kind == 1) {
        path = folder / "pipe";
        Check(::mkfifo(path.c_str(), 0600) == 0);
    } else if (kind == 2) {
        path = folder / "folder.json";
        std::filesystem::create_directory(path);
    } else if (kind == 3) {
        path = folder / "link.json";
        std::filesystem::create_symlink(file, path);
    }

    // One game for the whole run, its repositories started once; each input is a fetch of a new
    // source, as a later fetch in a long session is.
    Game& game = SharedGame();
    game.remote->SetSource(path.string());
    game.completions = 0;
    game.remote->Fetch();
    game.runtime.Frame(1.0f / 60.0f);
    game.remote->WaitForFetch();
    game.runtime.Frame(1.0f / 60.0f);
    Check(game.completions == 1 && !game.remote->IsFetching());
    Engine::RemoteSettings& remote = *game.remote;

    const bool readable = kind == 0 || kind == 3;
    const bool expected = readable && bytes.size() <= MaxBytes && Engine::RemoteSettingsDocument::Parse(bytes).has_value();
    Check(game.updated == expected);

    // Every value read the way the game reads it, and the run's statement of them.
    for (const std::string& key : remote.Keys()) {
        Check(std::isfinite(remote.GetFloat(key, 1.5f)));
        (void)remote.GetInt(key, 7);
        (void)remote.GetBool(key, true);
        Check(remote.GetString(key, "default").size() <= remote.Options().MaxStringBytes);
    }
    Check(!remote.DescribeValues(8).empty());
    Check(CheckEveryRepository() == static_cast<int>(game.repositories->ComponentCount()));
    return 0;
}
