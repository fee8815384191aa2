#pragma once
#include <vector>

#include "Ads/WeakAction.h"
#include "Settings/CoinType.h"
#include "UI/AdLoadingPanel.h"
#include "UI/PanelVisible.h"
#include "engine/core/SceneObject.h"

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Development::Settings {
class PlayerProfile;
}
namespace Development::DailyQuests {
class DailyQuestManager;
}

namespace Development::UI {

// The start screen's own state: the owned-of-total counters, and the menu's advertisement
// waiting panel, whose visibility the coin offers follow. `Instance` is the current menu's.
class MainMenuUi : public Engine::Component {
public:
    static MainMenuUi* Instance() { return instance.Get(); }

    PanelVisible OnAdPanelVisibleChanged;
    Engine::Ref<Engine::Text> WeaponCountText;
    Engine::Ref<Engine::Text> CharacterCountText;
    int CountOfWeapons = 0;
    int CountOfCharacters = 0;
    Engine::Ref<UI::AdLoadingPanel> AdLoadingPanel;

    // Shows (true) or hides the waiting panel and raises OnAdPanelVisibleChanged.
    void SetAdLoadingPanelVisibleState(bool state);
    // Opens the waiting panel for an advertisement of `placement` paying `reward` once shown.
    void ShowAdLoadingPanel(const std::string& placement, Ads::WeakAction reward);

    void VisitFields(Engine::FieldVisitor& v) override {
        v("WeaponCountText", WeaponCountText);
        v("CharacterCountText", CharacterCountText);
        v("CountOfWeapons", CountOfWeapons);
        v("CountOfCharacters", CountOfCharacters);
        v("AdLoadingPanel", AdLoadingPanel);
    }
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void PanelVisibleChanged(bool visible) { OnAdPanelVisibleChanged.Invoke(visible); }

    static inline Engine::Ref<MainMenuUi> instance;
};

// Both balances in their written forms, on every change.
class CoinsUi : public Engine::Component {
public:
    Engine::Ref<Engine::Text> SoftCoinsText;  // either may be absent
    Engine::Ref<Engine::Text> HardCoinsText;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("SoftCoinsText", SoftCoinsText);
        v("HardCoinsText", HardCoinsText);
    }
    void OnEnable() override;
    void OnDestroy() override;

private:
    void BalanceChanged(Settings::CoinType type, int balance);
    void Subscribe();

    Engine::Ref<Settings::PlayerProfile> playerProfile;
};

// The nickname and its editor: a blank entry (spaces only, no-break spaces too) keeps the
// stored name; a long one keeps its first 12 characters.
class PlayerNicknameUi : public Engine::Component {
public:
    Engine::Ref<Engine::Button> EditNicknameButton;
    Engine::Ref<Engine::InputField> InputField;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("EditNicknameButton", EditNicknameButton);
        v("InputField", InputField);
    }
    void Start() override;
    void OnDestroy() override;

    void OpenEditing();
    void Submit(const std::string& text);

private:
    Settings::PlayerProfile* Profile();

    Engine::Ref<Settings::PlayerProfile> playerProfile;
};

// One row of the quest list.
class DailyQuestUI : public Engine::Component {
public:
    Engine::Ref<Engine::Text> Description;
    Engine::Ref<Engine::Text> Progress;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Description", Description);
        v("Progress", Progress);
    }
};

// The day's quests, one row each, filled when shown and again once the quest manager has chosen
// the day's quests (the first menu of a run may open before that).
class DailyQuestsPanel : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> DailyQuestUIPrefab;  // an inactive row of the layout
    Engine::Ref<Engine::SceneObject> Content;              // where the rows go

    void VisitFields(Engine::FieldVisitor& v) override {
        v("DailyQuestUIPrefab", DailyQuestUIPrefab);
        v("Content", Content);
    }
    void OnEnable() override;
    void OnDestroy() override;

    // The rows shown, in order.
    const std::vector<Engine::Ref<DailyQuestUI>>& Rows() const { return rows; }

private:
    void Fill();
    void Unsubscribe();

    Engine::Ref<DailyQuests::DailyQuestManager> dailyQuestManager;
    std::vector<Engine::Ref<DailyQuestUI>> rows;
};

}  // namespace Development::UI
