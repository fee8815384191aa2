#pragma once
#include "UI/PositiveInt.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine
namespace Development::Character {
class Character;
}
namespace Development::Interface {
class IDamageable;
}
namespace Development::Settings {
class PlayerProfile;
}

namespace Development::UI {

class RoomCanvas;

// Chooses what the game-over panel offers after the player's death: a continue for a video on
// the first two deaths of a match, then a continue for hard coins, or the notice that they do
// not suffice. Exactly one of the three sub-panels is shown after each choice.
class RespawnPanel : public Engine::Component {
public:
    PositiveInt RespawnCost{5};  // hard coins one continue costs
    Engine::Ref<Engine::SceneObject> WatchAdsPanel;
    Engine::Ref<Engine::SceneObject> RespawnForHardCoinsPanel;
    Engine::Ref<Engine::SceneObject> NotEnoughHardCoinsPanel;
    Engine::Ref<Engine::Button> BuyButton;  // on the hard-coin offer
    Engine::Ref<Engine::Text> CostText;     // the price as the offers show it

    void ShowWatchAds();
    void ShowRespawnForHardCoins();
    void ShowNotEnoughHardCoins();
    // Spends RespawnCost hard coins and continues, only when the balance covers it and a
    // continue can happen now.
    void BuyRespawnForHardCoins();
    // The choice for a death with `deaths` earlier deaths in this match and `hardCoins`.
    enum class Offer { WatchAds, RespawnForHardCoins, NotEnoughHardCoins };
    static Offer Choose(int deaths, int hardCoins, int cost);

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* source);
    void Show(Offer offer);
    Settings::PlayerProfile* Profile();

    Engine::Ref<Settings::PlayerProfile> playerProfile;
    Engine::Ref<RoomCanvas> roomCanvas;
};

}  // namespace Development::UI
