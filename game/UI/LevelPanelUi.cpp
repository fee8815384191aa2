/*
 * Draws a level, a bar and a progress text from a single exp figure. Drawing ends in Show: Refresh
 * picks the displayed figure if there is one, else the profile's stored total. Changes of the
 * total arrive through a listener that Profile() adds when it finds the profile; while a displayed
 * figure is set they merely redraw that figure.
 */
#include "UI/LevelPanelUi.h"

#include <algorithm>
#include <climits>

#include "Settings/PlayerProfile.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Development::UI {

void LevelPanelUi::VisitFields(Engine::FieldVisitor& v) {
    v("LevelText", LevelText);
    v("LevelSlider", LevelSlider);
    v("LevelProgress", LevelProgress);
}

namespace {
void Append(std::string& out, long long value) { out += std::to_string(value); }
}  // namespace

void LevelPanelUi::FormatLevel(int level, std::string& out) {
    out = "LEVEL ";
    if (level == INT_MAX)
        out += "∞";
    else
        Append(out, level);
}

void LevelPanelUi::FormatProgress(int exp, int pastGoal, int currentGoal, std::optional<int> lastGoal, std::string& out) {
    out.clear();
    if (lastGoal && pastGoal == *lastGoal) return;
    // Widened before subtracting, so extreme goals cannot overflow an int. Exp 750 between the
    // goals 600 and 1000 gives "150/400".
    Append(out, static_cast<long long>(exp) - pastGoal);
    out += '/';
    Append(out, static_cast<long long>(currentGoal) - pastGoal);
}

// The profile may be created after this panel in the same scene: it is looked up when first
// needed, and the panel subscribes then.
Settings::PlayerProfile* LevelPanelUi::Profile() {
    if (!playerProfile) {
        playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>());
        // Reached only while the reference is empty, so repeated calls do not add a second
        // listener to a found profile.
        if (playerProfile) playerProfile->ExpChanged.AddListener({this, &LevelPanelUi::OnExpChanged});
    }
    return playerProfile.Get();
}

void LevelPanelUi::Awake() { Profile(); }
void LevelPanelUi::OnEnable() { Refresh(); }
// Repeats the refresh for a profile that did not exist yet when OnEnable ran.
void LevelPanelUi::Start() { Refresh(); }

void LevelPanelUi::OnDestroy() {
    // Uses the field rather than Profile(), which could look up and subscribe to a profile during
    // teardown.
    if (playerProfile) playerProfile->ExpChanged.RemoveListener({this, &LevelPanelUi::OnExpChanged});
}

void LevelPanelUi::OnExpChanged(int) { Refresh(); }

void LevelPanelUi::SetDisplayedExp(int exp) {
    displayedExp = exp;
    Show(exp);
}

void LevelPanelUi::ClearDisplayedExp() {
    // Must be cleared before Refresh, which would otherwise draw the old figure again.
    displayedExp.reset();
    Refresh();
}

void LevelPanelUi::Refresh() {
    if (displayedExp) {
        Show(*displayedExp);
        return;
    }
    Settings::PlayerProfile* profile = Profile();
    if (!profile) return;
    Show(profile->GetPlayerExp());
}

void LevelPanelUi::Show(int exp) {
    exp = std::max(exp, 0);
    const int past = Settings::PlayerProfile::GetPrevGoal(exp);
    const int next = Settings::PlayerProfile::GetNextGoal(exp);
    if (LevelText) {
        FormatLevel(Settings::PlayerProfile::GetLevelByExp(exp), scratch);
        LevelText->SetText(scratch);
    }
    if (LevelSlider) {
        // The range first, so the value is not clamped into the old one.
        LevelSlider->SetMinValue(static_cast<float>(past));
        LevelSlider->SetMaxValue(static_cast<float>(next));
        LevelSlider->SetValue(static_cast<float>(exp));
    }
    if (LevelProgress) {
        // Taking the maximum means the goals need not be sorted. Without a profile or goals this
        // stays empty, and the progress is written without the last-goal check.
        std::optional<int> last;
        if (const Settings::PlayerProfile* profile = playerProfile.Get(); profile && !profile->LevelGoals.empty())
            last = *std::max_element(profile->LevelGoals.begin(), profile->LevelGoals.end());
        FormatProgress(exp, past, next, last, scratch);
        LevelProgress->SetText(scratch);
    }
}

THICKET_COMPONENT(LevelPanelUi)

}  // namespace Development::UI
