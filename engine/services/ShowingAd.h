#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace Engine {

class SimulatedAdsProvider;

// The advertisement on screen, as a window front-end draws it: a full-screen picture of our
// own with a countdown, a close button and a click area. Owned by the provider; valid from
// IAdPresenter::Present until IAdPresenter::Dismiss.
//
// Closing before the countdown has run out gives up the reward: the advertisement is hidden
// and OnRewardedReceivedReward never comes. Once the countdown is over the reward has been
// granted and closing only hides it.
class ShowingAd {
public:
    const std::string& UnitId() const { return unitId; }
    const std::string& Placement() const { return placement; }
    double DurationSeconds() const { return duration; }
    double ElapsedSeconds() const;
    // The countdown: 0 once the advertisement has played to its end.
    double RemainingSeconds() const;
    bool IsFinished() const { return finished; }
    // Whether the close button is shown.
    bool CanClose() const;
    bool WasClicked() const { return clicked; }

    // The click area: reported once per advertisement.
    void Click();
    // The close button; ignored while it is not shown.
    void Close();

private:
    friend class SimulatedAdsProvider;
    ShowingAd(SimulatedAdsProvider& provider, std::string unitId, std::string placement, double startedAt,
              double duration, double closeDelay)
        : provider(&provider), unitId(std::move(unitId)), placement(std::move(placement)), startedAt(startedAt),
          duration(duration), closeDelay(closeDelay) {}

    SimulatedAdsProvider* provider;
    std::string unitId;
    std::string placement;
    double startedAt;
    double duration;
    double closeDelay;
    bool finished = false;
    bool clicked = false;
    bool closing = false;
    uint64_t serial = 0;
};

}  // namespace Engine
