/*
 * Fills the main menu's panels with bought counts, coin balances, the nickname and the daily
 * quests. They read their data when enabled or started; the coin and quest panels also follow
 * events from the profile and the quest manager. The nickname travels both ways: an edit is stored
 * in the profile, and the field is then rewritten from it.
 */
#include "UI/MainMenu/MenuPanels.h"

#include "DailyQuests/DailyQuest.h"
#include "DailyQuests/DailyQuestManager.h"
#include "Managers/CharacterService.h"
#include "Managers/WeaponService.h"
#include "Settings/PlayerProfile.h"
#include "UI/MainMenu/MenuTexts.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Development::UI {

// ---- MainMenuUi ----

// The menu lives in its scene only: a menu built again after a match is created while the old
// one still exists (it goes once the new scene is in), so the newest one takes over.
void MainMenuUi::Awake() { instance = Engine::Ref<MainMenuUi>(this); }

void MainMenuUi::OnEnable() {
    // Read when shown, never on creation: a purchase in the shop changes them.
    if (WeaponCountText)
        WeaponCountText->SetText(MenuTexts::Count(Managers::WeaponService::GetBoughtWeaponCount(GetRuntime()), CountOfWeapons));
    if (CharacterCountText)
        CharacterCountText->SetText(
            MenuTexts::Count(Managers::CharacterService::GetBoughtCharacterCount(GetRuntime()), CountOfCharacters));
}

void MainMenuUi::Start() {
    if (AdLoadingPanel) AdLoadingPanel->OnVisibleChanged.AddListener({this, &MainMenuUi::PanelVisibleChanged});
}

void MainMenuUi::OnDestroy() {
    if (AdLoadingPanel) AdLoadingPanel->OnVisibleChanged.RemoveListener({this, &MainMenuUi::PanelVisibleChanged});
    // An older menu may be destroyed after a newer one took over, and must not clear the newer
    // one's entry.
    if (instance.Get() == this) instance = {};
}

void MainMenuUi::SetAdLoadingPanelVisibleState(bool state) {
    if (!AdLoadingPanel) {
        // With no panel to raise the event, it is raised here, so listeners still hear the
        // requested state.
        OnAdPanelVisibleChanged.Invoke(state);
        return;
    }
    if (state)
        AdLoadingPanel->SetActive(true, Ads::WeakAction());
    else
        AdLoadingPanel->HidePanel();  // raises OnAdPanelVisibleChanged through the panel
}

void MainMenuUi::ShowAdLoadingPanel(const std::string& placement, Ads::WeakAction reward) {
    if (!AdLoadingPanel) return;
    // Set before the panel is activated, so the placement is already in place when SetActive runs.
    AdLoadingPanel->Placement = placement;
    AdLoadingPanel->SetActive(true, std::move(reward));
}

// ---- CoinsUi ----

void CoinsUi::Subscribe() {
    // OnEnable comes here at every showing; this check prevents double subscription. While no
    // profile has been found, each showing tries again.
    if (playerProfile) return;
    auto* profile = GetRuntime().FindObjectOfType<Settings::PlayerProfile>();
    if (!profile) return;
    playerProfile = Engine::Ref<Settings::PlayerProfile>(profile);
    profile->SoftBalanceChanged.AddListener({this, &CoinsUi::BalanceChanged});
    profile->HardBalanceChanged.AddListener({this, &CoinsUi::BalanceChanged});
}

void CoinsUi::OnEnable() {
    Subscribe();
    if (!playerProfile) return;
    // The first figures go through the same handler as later changes, so both are formatted alike.
    BalanceChanged(Settings::CoinType::Soft, playerProfile->SoftCoins());
    BalanceChanged(Settings::CoinType::Hard, playerProfile->HardCoins());
}

void CoinsUi::OnDestroy() {
    // The profile may be gone before this panel, in which case there is nothing left to
    // unsubscribe from.
    if (Settings::PlayerProfile* profile = playerProfile.Get()) {
        profile->SoftBalanceChanged.RemoveListener({this, &CoinsUi::BalanceChanged});
        profile->HardBalanceChanged.RemoveListener({this, &CoinsUi::BalanceChanged});
    }
}

// Serves both balance events; the type picks the text, so a soft change leaves the hard figure
// untouched.
void CoinsUi::BalanceChanged(Settings::CoinType type, int balance) {
    if (type == Settings::CoinType::Soft && SoftCoinsText) SoftCoinsText->SetText(MenuTexts::SoftBalance(balance));
    if (type == Settings::CoinType::Hard && HardCoinsText) HardCoinsText->SetText(MenuTexts::HardBalance(balance));
}

// ---- PlayerNicknameUi ----

Settings::PlayerProfile* PlayerNicknameUi::Profile() {
    if (!playerProfile)
        playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>());
    return playerProfile.Get();
}

void PlayerNicknameUi::Start() {
    if (InputField) {
        InputField->SetCharacterLimit(Settings::PlayerProfile::MaxNicknameLength);
        if (Settings::PlayerProfile* profile = Profile()) InputField->SetText(profile->PlayerNickname());
        // Added after the initial text is set, so that filling the field cannot reach Submit.
        InputField->OnEndEdit.AddListener(this, &PlayerNicknameUi::Submit);
    }
    if (EditNicknameButton) EditNicknameButton->OnClick.AddListener(this, &PlayerNicknameUi::OpenEditing);
}

void PlayerNicknameUi::OnDestroy() {
    if (InputField) InputField->OnEndEdit.RemoveListener(this, &PlayerNicknameUi::Submit);
    if (EditNicknameButton) EditNicknameButton->OnClick.RemoveListener(this, &PlayerNicknameUi::OpenEditing);
}

void PlayerNicknameUi::OpenEditing() {
    if (!InputField) return;
    // The field may be hidden, so its object is switched on before it takes focus. The stored name
    // is loaded first, so editing starts from it rather than from leftover text.
    InputField->Host().SetActive(true);
    if (Settings::PlayerProfile* profile = Profile()) InputField->SetText(profile->PlayerNickname());
    InputField->Select();
    InputField->ActivateInputField();
}

void PlayerNicknameUi::Submit(const std::string& text) {
    Settings::PlayerProfile* profile = Profile();
    if (!profile) return;
    // The field is reread from the profile afterwards, so it shows the name as stored, not as
    // typed.
    if (!MenuTexts::IsBlank(text)) profile->SetPlayerNickname(text);
    // A blank entry shows the stored name again.
    if (InputField) InputField->SetText(profile->PlayerNickname());
}

// ---- DailyQuestsPanel ----

void DailyQuestsPanel::OnEnable() {
    auto* manager = DailyQuests::DailyQuestManager::Instance();
    if (!manager) return;
    // Showing the panel again with the same manager keeps the one subscription; a different
    // manager replaces the old one, listener included.
    if (dailyQuestManager.Get() != manager) {
        Unsubscribe();
        dailyQuestManager = Engine::Ref<DailyQuests::DailyQuestManager>(manager);
        manager->OnDailyQuestsChosen.AddListener({this, &DailyQuestsPanel::Fill});
    }
    // Covers quests chosen before this panel subscribed. If none are chosen yet, the event calls
    // Fill later.
    if (manager->QuestsChosen()) Fill();
}

void DailyQuestsPanel::OnDestroy() { Unsubscribe(); }

void DailyQuestsPanel::Unsubscribe() {
    if (auto* manager = dailyQuestManager.Get()) manager->OnDailyQuestsChosen.RemoveListener({this, &DailyQuestsPanel::Fill});
    dailyQuestManager = {};
}

// Rebuilds the list from scratch. Old rows go before the checks, so a missing manager, template or
// content object leaves an empty list rather than outdated rows.
void DailyQuestsPanel::Fill() {
    for (auto& row : rows)
        if (DailyQuestUI* ui = row.Get()) GetRuntime().Destroy(ui->Host());
    rows.clear();
    auto* manager = dailyQuestManager.Get();
    if (!manager || !DailyQuestUIPrefab || !Content) return;
    for (DailyQuests::DailyQuest* quest : manager->CurrentDailyQuests()) {
        if (!quest) continue;
        Engine::SceneObject& clone = GetRuntime().Instantiate(*DailyQuestUIPrefab, Content.Get());
        // Switched on explicitly, so a template kept inactive still gives active rows.
        clone.SetActive(true);
        DailyQuestUI* ui = clone.GetComponent<DailyQuestUI>();
        if (!ui) continue;
        if (ui->Description) ui->Description->SetText(quest->Description);
        // A snapshot: a quest's later progress appears only at the next Fill, when the panel is
        // enabled again or quests are chosen.
        if (ui->Progress) ui->Progress->SetText(MenuTexts::QuestProgress(quest->CurrentValue, quest->TargetValue));
        rows.push_back(Engine::Ref<DailyQuestUI>(ui));
    }
}

THICKET_COMPONENT(MainMenuUi)
THICKET_COMPONENT(CoinsUi)
THICKET_COMPONENT(PlayerNicknameUi)
THICKET_COMPONENT(DailyQuestUI)
THICKET_COMPONENT(DailyQuestsPanel)

}  // namespace Development::UI
