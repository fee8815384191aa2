#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/services/AdsSimulationSettings.h"
#include "engine/services/IAdsSdk.h"
#include "engine/services/ShowingAd.h"

namespace Engine {

class IAdPresenter;
class Runtime;

// An advertising network of our own, for the desktop: loads take the configured latency and
// are filled at the configured rate, shows run for the configured duration. Its callbacks are
// delivered from the frame's input phase, timed by the runtime's unscaled clock, so a game
// paused with a time scale of 0 still finishes its advertisement.
//
// Draws (latency, fill, failure codes) come from a generator of its own seeded from the
// runtime's seed: a seeded headless run is reproducible, and advertisements never shift the
// draws of the match.
//
// With a presenter (a window) the advertisement stays on screen until the player closes it;
// without one it closes by itself when it has played to its end, after granting the reward.
class SimulatedAdsProvider final : public IAdsSdk, public RuntimeSystem {
public:
    SimulatedAdsProvider(Runtime& runtime, AdsSimulationSettings settings);
    ~SimulatedAdsProvider() override;

    // Not owned; null for none. Set before showing.
    void SetPresenter(IAdPresenter* value) { presenter = value; }
    // Where loads learn whether the network is up (unset: always); offline loads fail with
    // ErrorNoNetwork.
    void SetReachability(std::function<bool()> isReachable) { reachability = std::move(isReachable); }
    const AdsSimulationSettings& Settings() const { return settings; }

    // The advertisement on screen, or null.
    ShowingAd* CurrentAd() { return showing.get(); }

    void SetSdkKey(std::string key) override { sdkKey = std::move(key); }
    void Initialize(std::function<void()> onInitialized = {}) override;
    bool IsInitialized() const override { return initialized; }
    void LoadRewarded(const std::string& unitId) override;
    bool IsRewardedReady(const std::string& unitId) const override;
    void ShowRewarded(const std::string& unitId, const std::string& placement) override;

    void PollInput() override;

private:
    friend class ShowingAd;
    enum class Step { Initialized, LoadDone, LoadRefused, Displayed, DisplayFailed, Clicked, Finished, Hidden };
    struct Pending {
        double due;
        uint64_t order;
        Step step;
        std::string unitId;
        int code;
        uint64_t adSerial;  // which showing advertisement a Displayed/Finished/Hidden belongs to
    };
    enum class UnitState { Idle, WaitingForInitialization, Loading, Ready };

    double Now() const;
    void Schedule(double due, Step step, const std::string& unitId, int code = 0, uint64_t adSerial = 0);
    void StartLoad(const std::string& unitId);
    void Deliver(const Pending& event);
    int DrawCode(const std::vector<int>& codes, int fallback);

    Runtime& runtime;
    AdsSimulationSettings settings;
    Random random;
    std::string sdkKey;
    std::function<void()> initializedCallback;
    std::function<bool()> reachability;
    IAdPresenter* presenter = nullptr;
    bool initializing = false;
    bool initialized = false;
    bool initializationFailed = false;
    std::map<std::string, UnitState, std::less<>> units;
    std::unique_ptr<ShowingAd> showing;
    std::vector<Pending> pending;
    std::vector<Pending> due;  // scratch of PollInput, kept for its storage
    uint64_t nextOrder = 0;
    uint64_t nextAdSerial = 0;
};

}  // namespace Engine
