#pragma once
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"

namespace Engine {
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace Engine
namespace Development::Character {
class Character;
class PerkManager;
class Score;
}  // namespace Development::Character
namespace Development::Perks {
class Perk;
}

namespace Development::UI {

class PerkCard;

// The player's in-match progress on the controls canvas (a child of the player's character):
// the level bar and level number, the row of perks taken so far, and the perk panel, which
// offers one choice of three perks for every level above the first and applies the chosen one.
// Several level-ups in a row offer one choice after another; the match goes on meanwhile.
//
// Cards: the direct children of PerkPanel that carry a PerkCard (other children, a title, are
// left alone). A card is taken by a click, by the keys 1, 2, 3 or the gamepad's X, Y, B (the
// actions "PerkCard1" to "PerkCard3"). An offer shorter than the cards hides the cards left
// over; an empty one keeps the panel closed and is tried again RetryOfferSeconds later.
//
// Perk icons: an icon name the UI draws (see engine/ui/UiIcons.h) or a sprite's resource path.
class PlayerCanvas : public Engine::Component {
public:
    static constexpr int CardsOffered = 3;
    static constexpr const char* CardActions[CardsOffered] = {"PerkCard1", "PerkCard2", "PerkCard3"};

    Engine::Ref<Engine::Slider> LevelSlider;
    Engine::Ref<Engine::Text> LevelText;
    Engine::Ref<Engine::SceneObject> PerkPanel;
    // Each direct child is one slot: an image named "Icon" and a text named "Count".
    Engine::Ref<Engine::SceneObject> TakenPerks;
    std::string ExtraHealthSprite = "Heart";
    std::string ExtraAmmoSprite = "Bullet";
    std::string ReloadSpeedSprite = "Reload";
    std::string MoveSpeedSprite = "Bolt";
    std::string ExtraRangeSprite = "Crosshair";
    std::string ExtraDamageSprite = "Star";
    std::string WallsPenetrationSprite = "Wall";
    // For a perk the icon map does not know.
    std::string FallbackSprite = "Gem";
    float RetryOfferSeconds = 1.0f;  // scaled seconds

    bool IsShowPerkPanel() const { return isShowPerkPanel; }
    // The perks on the cards while the panel is open, card by card.
    const std::vector<Perks::Perk*>& Offer() const { return offer; }
    // While an offer is open, and in the frame a card was taken, the number keys belong to it.
    bool HoldsNumberKeys() const;
    // The card objects in order (found at the first frame).
    size_t CardCount() const { return cards.size(); }
    PerkCard* Card(size_t index) const;
    // Takes the perk of card `index` of the open offer; false (and nothing happens) when no
    // offer is open or the card has no perk.
    bool ChoosePerk(int index);
    // The icon the canvas shows for a perk of that type.
    const std::string& IconFor(const Perks::Perk& perk) const;

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FindCharacter();
    void OnPlayerScoreChanged(Engine::SceneObject* object, int newScore);
    void OnPlayerLevelChanged(Engine::SceneObject* object, int newLevel);
    bool PerkOwed() const;
    void ShowPerkPanel();
    void HidePerkPanel();
    void RefreshTakenPerks();

    Engine::Ref<Character::Character> character;
    Engine::Ref<Character::PerkManager> perkManager;
    Engine::Ref<Character::Score> scoreComponent;
    std::vector<std::pair<std::type_index, std::string>> perksSprites;
    std::vector<Engine::Ref<PerkCard>> cards;
    std::vector<Perks::Perk*> offer;
    bool isShowPerkPanel = false;
    bool hasStartPosition = false;
    Engine::Vector2 startPerksPosition;
    float retryTimer = 0;
    uint64_t choiceFrame = 0;  // frame number of the last choice, plus one (0: none yet)
};

}  // namespace Development::UI
