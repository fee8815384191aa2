#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Ads/AdsComponent.h"
#include "engine/core/Runtime.h"
#include "engine/services/AdsSimulationSettings.h"
#include "engine/services/ServicesConfig.h"
#include "support/TestSupport.h"

namespace Testing {

// Counts the rewards it is paid; the target of the reward actions under test.
class AdsTestPayee : public Engine::Component {
public:
    int Paid = 0;
    int* Tally = nullptr;  // also counted here, for payees that are destroyed
    void Pay() {
        ++Paid;
        if (Tally) ++*Tally;
    }
};

// The game on its own data with every headless system, the menu scene loaded and its
// advertising component initialised, the simulated network set by `ads`.
class AdsWorld {
public:
    static Engine::AdsSimulationSettings FastAds();

    explicit AdsWorld(Engine::AdsSimulationSettings ads = FastAds(), uint64_t seed = 3);

    Engine::Runtime& rt() { return runtime; }
    Development::Ads::AdsComponent& Ads();
    // Frames of 1/60 s.
    void Frames(int count);
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    // Frames until the rewarded advertisement is ready (at most `seconds`).
    bool WaitReady(double seconds = 5);
    void SetOnline(bool online);
    AdsTestPayee& NewPayee();

    // The events of the analytics file, in order (buffered ones are written first).
    std::vector<nlohmann::ordered_json> Events();
    // Only those with this name.
    std::vector<nlohmann::ordered_json> Events(const std::string& name);

    TempDir folder;

private:
    Engine::Runtime runtime;
};

}  // namespace Testing
