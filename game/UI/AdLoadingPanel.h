#pragma once
#include <string>

#include "Ads/AdsComponent.h"
#include "Ads/WeakAction.h"
#include "UI/PanelVisible.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Development::UI {

// The panel a feature opens when the player asks for a rewarded advertisement and none is
// ready: a spinner, what the advertisement pays for in words, a close button, and, after
// NoVideoSeconds without an advertisement, a note that no video is available now. While open it
// holds a request at the advertising component, which shows the advertisement under Placement
// with the feature's reward as soon as one loads (the panel itself never shows one).
//
// The player can always give up: the close button, or Escape and the gamepad's B (the panel is a
// NavigationScope whose back is the close button; one is added when the panel's object has
// none), close it, and closing leaves nothing pending. A panel without a close button is
// reported when its scene loads (Escape and B still close it).
//
// The look is the template "UI\\AdLoadingPanel" (hidden until opened); a screen embeds it as the
// last child of its canvas, so it is drawn above the screen, and sets its Placement:
//   { "template": "UI\\AdLoadingPanel", "components": [{ "type": "AdLoadingPanel", "Placement": "ad_respawn" }] }
class AdLoadingPanel : public Engine::Component {
public:
    PanelVisible OnVisibleChanged;
    Engine::Ref<Engine::Button> CloseAdButton;
    std::string Placement;
    Engine::Ref<Engine::Text> PurposeText;          // shows what the advertisement pays for
    Engine::Ref<Engine::SceneObject> NoVideoNote;   // shown after NoVideoSeconds without one
    float NoVideoSeconds = 8;                       // unscaled seconds

    // Shows or hides the panel's object, keeps `rewardAction` for the advertisement it waits
    // for, and raises OnVisibleChanged.
    void SetActive(bool active, Ads::WeakAction rewardAction);
    void HidePanel();
    bool IsOpen() const;
    bool IsNoteShown() const;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("CloseAdButton", CloseAdButton);
        v("Placement", Placement);
        v("PurposeText", PurposeText);
        v("NoVideoNote", NoVideoNote);
        v("NoVideoSeconds", NoVideoSeconds);
    }
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void Request();
    void EnsureNavigationScope();
    void SetNote(bool shown);
    double Now() const;

    Ads::WeakAction reward;
    Ads::AdsComponent::RequestId request = 0;
    uint64_t closeListener = 0;
    double waitingSince = 0;  // unscaled seconds: opened, or the last advertisement closed
    bool noteShown = false;
};

}  // namespace Development::UI
