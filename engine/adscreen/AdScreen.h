#pragma once
#include "engine/core/Ref.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/services/IAdPresenter.h"

namespace Engine {

class Button;
class Canvas;
class Image;
class Runtime;
class SceneObject;
class ShowingAd;
class SimulatedAdsProvider;
class Text;

// The simulated advertisement as a player sees it in a window: a full-screen canvas above every
// other one, with a dark backdrop that swallows every press, an advertisement of our own in the
// middle (a made-up fizzy drink) that reports one click, a countdown to the reward with a
// progress bar, and a close button that appears when the advertisement allows it.
//
// Wiring: AdScreen::Attach(runtime) after the platform services and the UI system are
// installed. From then on the provider keeps an advertisement on screen until the player closes
// it (without a presenter it closes by itself at its end).
//
// The widgets are built at the first advertisement and reused for every later one; they live in
// the scene that survives scene loads, so a scene switch during an advertisement leaves them be.
// Between advertisements the canvas is switched off. Everything follows the ShowingAd, which
// counts unscaled time, so a game paused with a time scale of 0 still counts down.
//
// A runtime system, refreshed in the input phase right after the provider has delivered its
// callbacks. It lives as long as the runtime and, being added after the provider, is torn down
// before it.
class AdScreen final : public RuntimeSystem, public IAdPresenter {
public:
    // Far above any sort order a game screen uses, so the advertisement is drawn and hit first.
    static constexpr int CanvasSortOrder = 30000;

    // Adds the screen to the runtime (once; a second call returns the first) and makes it the
    // simulated provider's presenter. Throws InvalidOperationException when the platform
    // services or the UI system are missing: an advertisement nobody can close would hold the
    // game forever.
    static AdScreen& Attach(Runtime& runtime);

    AdScreen(Runtime& runtime, SimulatedAdsProvider& provider);
    ~AdScreen() override;
    AdScreen(const AdScreen&) = delete;
    AdScreen& operator=(const AdScreen&) = delete;

    void Present(ShowingAd& ad) override;
    void Dismiss(ShowingAd& ad) override;
    void PollInput() override;

    bool IsPresented() const { return current != nullptr; }

    // ---- The widgets (for tests and diagnostics; null before the first advertisement) ----
    SceneObject* Root() const { return root.Get(); }
    Canvas* ScreenCanvas() const { return canvas.Get(); }
    // Full-screen, catches every press that no widget of the advertisement takes.
    Image* Backdrop() const { return backdrop.Get(); }
    // The advertisement itself: a click opens (in a real network) the advertiser's page.
    Button* ClickArea() const { return clickArea.Get(); }
    Button* CloseButton() const { return closeButton.Get(); }
    Text* Countdown() const { return countdown.Get(); }
    // Filled horizontally with the part of the advertisement already played.
    Image* ProgressBar() const { return progressBar.Get(); }
    // Shown after a click.
    SceneObject* OpeningNote() const { return openingNote.Get(); }

    // The texts the screen shows.
    static constexpr const char* CountdownPrefix = "Награда через ";
    static constexpr const char* CountdownSuffix = " с";
    static constexpr const char* RewardGrantedText = "Награда получена";
    static constexpr const char* OpeningText = "Открываем…";

private:
    void Build();
    void Refresh();
    void CloseClicked();
    void AdClicked();

    Runtime& runtime;
    SimulatedAdsProvider& provider;
    // Valid from Present to Dismiss (the provider owns it).
    ShowingAd* current = nullptr;

    Ref<SceneObject> root;
    Ref<Canvas> canvas;
    Ref<Image> backdrop;
    Ref<Button> clickArea;
    Ref<Button> closeButton;
    Ref<Text> countdown;
    Ref<Image> progressBar;
    Ref<SceneObject> openingNote;

    // What the widgets show now, so a frame changes them only when the advertisement has.
    int shownSeconds = -1;
    bool shownFinished = false;
    bool shownCloseButton = false;
    bool shownOpening = false;
};

}  // namespace Engine
