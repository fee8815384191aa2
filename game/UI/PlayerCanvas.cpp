/*
 * Keeps a character's level bar, perk offers and taken-perk row in step with its score and perk
 * manager. Score and level events move the bar, and a level event or Update opens an offer
 * whenever fewer perks were taken than the level grants. Clicks and card keys both end in
 * ChoosePerk, which closes the offer, hands the perk to the manager and redraws the row. The open
 * flag and the offer list change together, and card i always stands for offer entry i. Start must
 * have collected the cards before an offer can open.
 */
#include "UI/PlayerCanvas.h"

#include <typeinfo>

#include "Character/Character.h"
#include "Character/LevelRepository.h"
#include "Character/PerkManager.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Perks/AdditionalAmmoPerk.h"
#include "Perks/IncreaseDamagePerk.h"
#include "Perks/IncreaseMaxHealthPerk.h"
#include "Perks/IncreaseProjectileRangePerk.h"
#include "Perks/IncreaseSpeedPerk.h"
#include "Perks/ReduceReloadSpeedPerk.h"
#include "Perks/ThroughWallsPerk.h"
#include "UI/PerkCard.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Development::UI {

using Events::EventManager;

void PlayerCanvas::VisitFields(Engine::FieldVisitor& v) {
    v("LevelSlider", LevelSlider);
    v("LevelText", LevelText);
    v("PerkPanel", PerkPanel);
    v("TakenPerks", TakenPerks);
    v("ExtraHealthSprite", ExtraHealthSprite);
    v("ExtraAmmoSprite", ExtraAmmoSprite);
    v("ReloadSpeedSprite", ReloadSpeedSprite);
    v("MoveSpeedSprite", MoveSpeedSprite);
    v("ExtraRangeSprite", ExtraRangeSprite);
    v("ExtraDamageSprite", ExtraDamageSprite);
    v("WallsPenetrationSprite", WallsPenetrationSprite);
    v("FallbackSprite", FallbackSprite);
    v("RetryOfferSeconds", RetryOfferSeconds);
}

// Runs in Awake and again in Start if no PerkManager was found. PerkManager and Score are taken
// from the direct parent, the same object the event handlers compare against, while Character is
// looked up on the root.
void PlayerCanvas::FindCharacter() {
    Engine::SceneObject* parent = Host().Parent();
    if (!parent) return;
    character = Engine::Ref<Character::Character>(Host().Root().GetComponent<Character::Character>());
    perkManager = Engine::Ref<Character::PerkManager>(parent->GetComponent<Character::PerkManager>());
    scoreComponent = Engine::Ref<Character::Score>(parent->GetComponent<Character::Score>());
}

void PlayerCanvas::Awake() {
    FindCharacter();
    if (Engine::Slider* slider = LevelSlider.Get()) slider->SetMaxValue(static_cast<float>(Character::LevelRepository::GetExpToNewLevel(1)));
    // Registered from Awake to OnDestroy rather than per enable, so the bar and the level number
    // keep following the score while the canvas is disabled. OnDestroy has to pass the same object
    // and method pairs to remove them.
    EventManager::OnPlayerScoreChanged.AddListener({this, &PlayerCanvas::OnPlayerScoreChanged});
    EventManager::OnPlayerLevelChanged.AddListener({this, &PlayerCanvas::OnPlayerLevelChanged});
}

void PlayerCanvas::OnDestroy() {
    EventManager::OnPlayerScoreChanged.RemoveListener({this, &PlayerCanvas::OnPlayerScoreChanged});
    EventManager::OnPlayerLevelChanged.RemoveListener({this, &PlayerCanvas::OnPlayerLevelChanged});
}

// Also at every respawn: an offer left open at the death is drawn afresh, so no card keeps a
// stale perk.
void PlayerCanvas::OnEnable() {
    HidePerkPanel();
    retryTimer = 0;
    // Until Start has recorded the panel's position there is nothing to restore, and without the
    // flag the panel would be moved to a position that was never read.
    if (hasStartPosition && PerkPanel)
        if (auto* rect = PerkPanel->GetComponent<Engine::RectTransform>()) rect->AnchoredPosition = startPerksPosition;
}

void PlayerCanvas::Start() {
    if (!perkManager) FindCharacter();
    // The sprite names are copied here, so a later change to one of these fields does not reach
    // the icons; FallbackSprite is read at each lookup instead.
    perksSprites = {
        {typeid(Perks::IncreaseMaxHealthPerk), ExtraHealthSprite},
        {typeid(Perks::AdditionalAmmoPerk), ExtraAmmoSprite},
        {typeid(Perks::ReduceReloadSpeedPerk), ReloadSpeedSprite},
        {typeid(Perks::IncreaseSpeedPerk), MoveSpeedSprite},
        {typeid(Perks::IncreaseProjectileRangePerk), ExtraRangeSprite},
        {typeid(Perks::IncreaseDamagePerk), ExtraDamageSprite},
        {typeid(Perks::ThroughWallsPerk), WallsPenetrationSprite},
    };
    cards.clear();
    if (Engine::SceneObject* panel = PerkPanel.Get()) {
        if (auto* rect = panel->GetComponent<Engine::RectTransform>()) {
            startPerksPosition = rect->AnchoredPosition;
            hasStartPosition = true;
        }
        // Child order sets the card index, and children without a PerkCard take no number: a title
        // followed by two cards gives cards 0 and 1, which answer to PerkCard1 and PerkCard2.
        for (size_t i = 0; i < panel->ChildCount(); ++i)
            if (auto* card = panel->Child(i)->GetComponent<PerkCard>()) cards.emplace_back(card);
    }
    offer.reserve(CardsOffered);
    RefreshTakenPerks();
}

// Matches the exact runtime type, so a class derived from a listed perk gets the fallback, as does
// a listed perk with an empty sprite name or a call before Start fills the map.
const std::string& PlayerCanvas::IconFor(const Perks::Perk& perk) const {
    for (const auto& [type, sprite] : perksSprites)
        if (type == std::type_index(typeid(perk))) return sprite.empty() ? FallbackSprite : sprite;
    return FallbackSprite;
}

PerkCard* PlayerCanvas::Card(size_t index) const { return index < cards.size() ? cards[index].Get() : nullptr; }

bool PlayerCanvas::HoldsNumberKeys() const {
    // A choice in frame 120 stores 121, which equals 120 + 1 for the rest of that frame and no
    // longer matches in frame 121. This keeps the key that took a card from also acting elsewhere
    // after the panel has closed.
    return isShowPerkPanel || (choiceFrame != 0 && choiceFrame == GetRuntime().GetTime().FrameCount() + 1);
}

void PlayerCanvas::OnPlayerScoreChanged(Engine::SceneObject* object, int newScore) {
    // The event is shared by all listeners, so changes to other objects are ignored.
    if (object != Host().Parent()) return;
    if (Engine::Slider* slider = LevelSlider.Get()) slider->SetValue(static_cast<float>(newScore));
}

void PlayerCanvas::OnPlayerLevelChanged(Engine::SceneObject* object, int newLevel) {
    if (object != Host().Parent()) return;
    if (Engine::Slider* slider = LevelSlider.Get()) {
        // The range first, so the value is clamped to the new one.
        slider->SetMinValue(static_cast<float>(Character::LevelRepository::GetExpToNewLevel(newLevel - 1)));
        slider->SetMaxValue(static_cast<float>(Character::LevelRepository::GetExpToNewLevel(newLevel)));
        if (const Character::Score* score = scoreComponent.Get()) slider->SetValue(static_cast<float>(score->CurrentScore()));
    }
    if (Engine::Text* text = LevelText.Get()) text->SetText(std::to_string(newLevel));
    // If the canvas is disabled or an offer is already open, nothing is lost: the perk stays owed
    // and Update offers it later. A level-up does not wait for retryTimer.
    if (IsActiveAndEnabled() && !isShowPerkPanel && PerkOwed()) ShowPerkPanel();
}

bool PlayerCanvas::PerkOwed() const {
    const Character::PerkManager* manager = perkManager.Get();
    const Character::Score* score = scoreComponent.Get();
    if (!manager || !score) return false;
    // Level 4 grants three perks, so with two taken 2 < 3 holds and one is owed. The signed casts
    // matter at level 0, where the right side must be -1 and not a huge unsigned number.
    return static_cast<int64_t>(manager->SelectedPerks.size()) < static_cast<int64_t>(score->CurrentLvl()) - 1;
}

void PlayerCanvas::Update() {
    if (isShowPerkPanel) {
        // HasAction is asked first, so an action that is not set up is skipped. The break limits a
        // frame to one card even if several keys go down together.
        if (const auto* input = GetRuntime().GetSystem<Engine::InputSystem>())
            for (int i = 0; i < CardsOffered; ++i)
                if (input->HasAction(CardActions[i]) && input->GetButtonDown(CardActions[i])) {
                    ChoosePerk(i);
                    break;
                }
        return;
    }
    if (retryTimer > 0) {
        retryTimer -= GetRuntime().GetTime().DeltaTime();
        return;
    }
    if (PerkOwed()) ShowPerkPanel();
}

void PlayerCanvas::ShowPerkPanel() {
    Character::PerkManager* manager = perkManager.Get();
    Engine::SceneObject* panel = PerkPanel.Get();
    if (!manager || !panel || cards.empty()) return;
    offer = manager->GetRandomPerks(CardsOffered);
    // Perks without a card to show them are dropped, so ChoosePerk refuses their index: with two
    // cards, key 3 does nothing.
    if (offer.size() > cards.size()) offer.resize(cards.size());
    if (offer.empty()) {
        // Nothing to pick from now: the panel stays closed and the draw is tried again later.
        retryTimer = RetryOfferSeconds > 0 ? RetryOfferSeconds : 1.0f;
        return;
    }
    isShowPerkPanel = true;
    for (size_t i = 0; i < cards.size(); ++i) {
        PerkCard* card = cards[i].Get();
        if (!card) continue;
        const bool used = i < offer.size();
        card->Host().SetActive(used);
        if (!used) continue;
        card->Show(*offer[i], IconFor(*offer[i]));
        if (Engine::Button* button = card->GetButton()) {
            // Cards are reused for every offer, so the old listener has to go or one click would
            // call ChoosePerk several times. The new one captures the index, not the perk, and is
            // therefore checked against the offer open at the time of the click.
            button->OnClick.RemoveAllListeners();
            const int index = static_cast<int>(i);
            button->OnClick.AddListener([this, index] { ChoosePerk(index); });
        }
    }
    panel->SetActive(true);
}

// Closing takes no perk, so one still owed is drawn again by a later Update.
void PlayerCanvas::HidePerkPanel() {
    isShowPerkPanel = false;
    offer.clear();
    if (Engine::SceneObject* panel = PerkPanel.Get()) panel->SetActive(false);
}

bool PlayerCanvas::ChoosePerk(int index) {
    if (!isShowPerkPanel || index < 0 || static_cast<size_t>(index) >= offer.size()) return false;
    // Copied out before HidePerkPanel empties the offer.
    Perks::Perk* perk = offer[static_cast<size_t>(index)];
    Character::PerkManager* manager = perkManager.Get();
    // Closed first: a perk that fails to apply is still taken once, never twice.
    HidePerkPanel();
    choiceFrame = GetRuntime().GetTime().FrameCount() + 1;
    if (!manager || !perk) return false;
    manager->TakePerk(*perk);
    RefreshTakenPerks();
    return true;
}

// One slot per kind of perk, in the order first taken, with how often it was taken.
void PlayerCanvas::RefreshTakenPerks() {
    Engine::SceneObject* row = TakenPerks.Get();
    if (!row) return;
    // Grouped by runtime type: health, speed, health becomes two slots, health with a count of 2
    // and then speed. Kinds beyond the number of slots are not shown.
    std::vector<std::pair<const Perks::Perk*, int>> kinds;
    if (const Character::PerkManager* manager = perkManager.Get())
        for (const Perks::Perk* perk : manager->SelectedPerks) {
            bool counted = false;
            for (auto& [kind, count] : kinds)
                if (typeid(*kind) == typeid(*perk)) {
                    ++count;
                    counted = true;
                }
            if (!counted) kinds.emplace_back(perk, 1);
        }
    for (size_t i = 0; i < row->ChildCount(); ++i) {
        Engine::SceneObject* slot = row->Child(i);
        const bool used = i < kinds.size();
        slot->SetActive(used);
        if (!used) continue;
        if (Engine::SceneObject* iconObject = slot->FindChild("Icon"))
            if (auto* image = iconObject->GetComponent<Engine::Image>()) PerkCard::SetIcon(*image, IconFor(*kinds[i].first));
        if (Engine::SceneObject* countObject = slot->FindChild("Count"))
            if (auto* text = countObject->GetComponent<Engine::Text>())
                text->SetText(kinds[i].second > 1 ? "\u00D7" + std::to_string(kinds[i].second) : std::string());
    }
}

THICKET_COMPONENT(PlayerCanvas)

}  // namespace Development::UI
