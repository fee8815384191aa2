#pragma once
#include "Settings/CoinType.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine
namespace Development::UI {
class AdLoadingPanel;
}

namespace Development::Ads {

class AdsDateTimeManager;

// The main menu's offer of coins for a rewarded advertisement, one per coin type: "watch ads"
// with the exclamation mark while available, the countdown while locked. Without an advertisement
// ready the menu's waiting panel holds the request; closing it (its button or Esc) ends it. The
// unlock moments are the manager's; the delays count on (from the third on, every one is the
// third).
class CurrencyForAds : public Engine::Component {
public:
    Settings::CoinType Currency = Settings::CoinType::Soft;
    Engine::Ref<Engine::Text> buttonText;
    Engine::Ref<Engine::Image> exclamation;
    Engine::Ref<Engine::Text> RewardValueText;
    Engine::Ref<Engine::Button> WatchButton;

    bool IsAvailable() const;
    void WatchAds();
    void SetAvailability(bool available);

    void VisitFields(Engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Rewarded();
    AdsDateTimeManager* Manager() const;

    Engine::Ref<AdsDateTimeManager> adsDateTimeManager;
    int shownSeconds = -1;  // the countdown on screen, so it is written once a second
};

// A coins panel of its own, one per coin type: its button unlocks when the coin type does and
// shows the countdown until then; without an advertisement ready its own waiting panel holds
// the request. The delays cycle first, second, third, first.
class GetCoinsPanel : public Engine::Component {
public:
    static constexpr const char* SoftCoinsForAdsKey = "SoftCoinsForAds";
    static constexpr const char* HardCoinsForAdsKey = "HardCoinsForAds";

    Engine::Ref<Engine::Button> GetCoinsForAdsButton;
    Engine::Ref<UI::AdLoadingPanel> LoadingPanel;
    Engine::Ref<Engine::Text> CurrentDuration;
    Engine::Ref<Engine::Text> RewardText;
    Settings::CoinType Type = Settings::CoinType::Soft;

    void VisitFields(Engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Clicked();
    void OnAdsWatched();
    void ShowState();
    AdsDateTimeManager* Manager() const;

    Engine::Ref<AdsDateTimeManager> adsDateTimeManager;
    bool listening = false;
    int shownSeconds = -2;
};

}  // namespace Development::Ads
