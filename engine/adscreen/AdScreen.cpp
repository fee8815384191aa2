#include "engine/adscreen/AdScreen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/services/ShowingAd.h"
#include "engine/services/SimulatedAdsProvider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/NavigationScope.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

namespace {

// The palette of the advertisement: a cranberry soda on a crimson poster.
constexpr Color BackdropColor{0.02f, 0.03f, 0.06f, 0.92f};
constexpr Color PosterColor{0.74f, 0.09f, 0.22f, 1.0f};
constexpr Color GlowColor{1.0f, 0.45f, 0.52f, 0.35f};
constexpr Color CanColor{0.36f, 0.03f, 0.12f, 1.0f};
constexpr Color CanRimColor{0.84f, 0.86f, 0.9f, 1.0f};
constexpr Color CanBandColor{0.98f, 0.93f, 0.88f, 1.0f};
constexpr Color BerryColor{0.93f, 0.16f, 0.32f, 1.0f};
constexpr Color GoldColor{1.0f, 0.82f, 0.2f, 1.0f};
constexpr Color SloganColor{1.0f, 0.87f, 0.89f, 1.0f};
constexpr Color InkColor{0.3f, 0.04f, 0.1f, 1.0f};
constexpr Color TagColor{0.0f, 0.0f, 0.0f, 0.35f};
constexpr Color TrackColor{1.0f, 1.0f, 1.0f, 0.15f};
constexpr Color CloseColor{1.0f, 1.0f, 1.0f, 0.92f};
constexpr Color CrossColor{0.1f, 0.1f, 0.12f, 1.0f};

// A widget pinned to `anchor` of its parent's rectangle (canvas units, y up), centred there
// plus `position`.
SceneObject& Widget(Runtime& runtime, const char* name, SceneObject& parent, Vector2 anchor, Vector2 position,
                    Vector2 size) {
    SceneObject& o = runtime.CreateObject(name, &parent);
    o.AddComponent<RectTransform>()->Place(anchor, position, size);
    return o;
}

// Decoration never takes a press: presses on it fall through to the advertisement's button.
Image& Paint(SceneObject& o, Color color, float cornerRadius = 0, const char* icon = nullptr) {
    Image* image = o.AddComponent<Image>();
    image->Color = color;
    image->CornerRadius = cornerRadius;
    if (icon) {
        image->Icon = icon;
        image->PreserveAspect = true;
    }
    image->RaycastTarget = false;
    return *image;
}

Text& Label(SceneObject& o, std::string_view value, float fontSize, Color color, bool bold = false,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
    Text* text = o.AddComponent<Text>();
    text->SetText(value);
    text->FontSize = fontSize;
    text->Color = color;
    text->Bold = bold;
    text->Alignment = alignment;
    return *text;
}

void SetShown(SceneObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

}  // namespace

AdScreen& AdScreen::Attach(Runtime& runtime) {
    if (AdScreen* existing = runtime.GetSystem<AdScreen>()) return *existing;
    SimulatedAdsProvider* provider = runtime.GetSystem<SimulatedAdsProvider>();
    if (!provider)
        throw InvalidOperationException("AdScreen: there is no advertising provider; install the platform services first");
    if (!runtime.GetSystem<UiSystem>())
        throw InvalidOperationException(
            "AdScreen: there is no UI system; without it nobody could see or close an advertisement");
    return runtime.AddSystem<AdScreen>(runtime, *provider);
}

AdScreen::AdScreen(Runtime& runtime, SimulatedAdsProvider& provider) : runtime(runtime), provider(provider) {
    provider.SetPresenter(this);
}

AdScreen::~AdScreen() {
    // Systems are torn down newest first, so the provider is normally still there; it is looked
    // up again in case it was replaced meanwhile. The widgets are already gone with the scenes.
    if (runtime.GetSystem<SimulatedAdsProvider>() == &provider) provider.SetPresenter(nullptr);
}

void AdScreen::Build() {
    SceneObject& top = runtime.CreateObject("AdScreen");
    runtime.DontDestroyOnLoad(top);
    top.AddComponent<RectTransform>();
    Canvas* screen = top.AddComponent<Canvas>();
    screen->Mode = RenderMode::ScreenSpace;
    screen->SortOrder = CanvasSortOrder;
    root = Ref<SceneObject>(&top);
    canvas = Ref<Canvas>(screen);

    // Catches every press that lands outside the advertisement's own widgets, so nothing of the
    // game beneath can be pressed while the advertisement is up.
    SceneObject& shade = runtime.CreateObject("Backdrop", &top);
    shade.AddComponent<RectTransform>()->Stretch();
    Image* shadeImage = shade.AddComponent<Image>();
    shadeImage->Color = BackdropColor;
    shadeImage->RaycastTarget = true;
    backdrop = Ref<Image>(shadeImage);

    // The poster: one button over its whole rectangle; everything drawn on it is decoration.
    SceneObject& poster = Widget(runtime, "Advertisement", top, {0.5f, 0.5f}, {0, 30}, {760, 420});
    Image* posterImage = poster.AddComponent<Image>();
    posterImage->Color = PosterColor;
    posterImage->CornerRadius = 24;
    Button* posterButton = poster.AddComponent<Button>();
    posterButton->PressedColor = Color{0.88f, 0.88f, 0.88f, 1.0f};
    posterButton->OnClick.AddListener([this] { AdClicked(); });
    // Keys never open the advertiser's page by accident.
    posterButton->Navigable = false;
    clickArea = Ref<Button>(posterButton);

    const Vector2 product{0.25f, 0.5f};  // the left half shows the drink
    Paint(Widget(runtime, "Glow", poster, product, {0, 0}, {310, 310}), GlowColor, 0, "Circle");
    SceneObject& can = Widget(runtime, "Can", poster, product, {0, -4}, {130, 230});
    Paint(can, CanColor, 26);
    Paint(Widget(runtime, "Rim", can, {0.5f, 1.0f}, {0, 0}, {112, 16}), CanRimColor, 8);
    Paint(Widget(runtime, "Band", can, {0.5f, 0.5f}, {0, 0}, {130, 84}), CanBandColor);
    Paint(Widget(runtime, "Bolt", can, {0.5f, 0.5f}, {0, 0}, {68, 68}), PosterColor, 0, "Bolt");
    Paint(Widget(runtime, "Berry", poster, product, {-84, -112}, {36, 36}), BerryColor, 0, "Circle");
    Paint(Widget(runtime, "Berry", poster, product, {-52, -126}, {28, 28}), BerryColor, 0, "Circle");
    Paint(Widget(runtime, "Berry", poster, product, {76, -118}, {32, 32}), BerryColor, 0, "Circle");
    Paint(Widget(runtime, "Star", poster, product, {-112, 92}, {38, 38}), GoldColor, 0, "Star");
    Paint(Widget(runtime, "Star", poster, product, {104, 122}, {28, 28}), GoldColor, 0, "Star");
    Paint(Widget(runtime, "Star", poster, product, {122, -36}, {22, 22}), GoldColor, 0, "Star");

    const Vector2 words{0.68f, 0.5f};  // the right half speaks
    Label(Widget(runtime, "ProductName", poster, words, {0, 88}, {420, 112}), "КЛЮКВЕННЫЙ ГРОМ", 46,
          Color::White(), true);
    Label(Widget(runtime, "Slogan", poster, words, {0, 4}, {420, 60}), "Гремит вкусом, шипит свежестью!", 24,
          SloganColor);
    SceneObject& action = Widget(runtime, "CallToAction", poster, words, {0, -78}, {250, 56});
    Paint(action, GoldColor, 28);
    SceneObject& actionLabel = runtime.CreateObject("Label", &action);
    actionLabel.AddComponent<RectTransform>()->Stretch();
    Label(actionLabel, "Узнать больше", 24, InkColor, true);
    SceneObject& note = Widget(runtime, "OpeningNote", poster, words, {0, -140}, {320, 34});
    Label(note, OpeningText, 20, SloganColor);
    note.SetActive(false);
    openingNote = Ref<SceneObject>(&note);

    SceneObject& tag = runtime.CreateObject("AdTag", &poster);
    tag.AddComponent<RectTransform>()->Place({0, 1}, {16, -16}, {110, 30}, {0, 1});
    Paint(tag, TagColor, 15);
    SceneObject& tagLabel = runtime.CreateObject("Label", &tag);
    tagLabel.AddComponent<RectTransform>()->Stretch();
    Label(tagLabel, "Реклама", 18, Color::White());

    // Below the poster: how long until the reward, in words and as a bar.
    countdown = Ref<Text>(&Label(Widget(runtime, "Countdown", top, {0.5f, 0.0f}, {0, 112}, {700, 40}), "", 28,
                                 Color::White(), true));
    SceneObject& track = Widget(runtime, "ProgressTrack", top, {0.5f, 0.0f}, {0, 74}, {700, 12});
    Paint(track, TrackColor, 6);
    SceneObject& fill = runtime.CreateObject("ProgressFill", &track);
    fill.AddComponent<RectTransform>()->Stretch();
    Image& fillImage = Paint(fill, GoldColor, 6);
    fillImage.Type = ImageType::Filled;
    fillImage.Method = FillMethod::Horizontal;
    fillImage.FillAmount = 0;
    progressBar = Ref<Image>(&fillImage);

    // Top right, as players expect it; shown only while the advertisement may be closed.
    SceneObject& close = Widget(runtime, "CloseButton", top, {1.0f, 1.0f}, {-56, -56}, {64, 64});
    Image* closeImage = close.AddComponent<Image>();
    closeImage->Color = CloseColor;
    closeImage->CornerRadius = 32;
    Button* closeClick = close.AddComponent<Button>();
    closeClick->OnClick.AddListener([this] { CloseClicked(); });
    Paint(Widget(runtime, "Cross", close, {0.5f, 0.5f}, {0, 0}, {30, 30}), CrossColor, 0, "Cross");
    close.SetActive(false);
    closeButton = Ref<Button>(closeClick);
    // Keys reach nothing beneath the advertisement; once it may be closed, Enter or Escape (A or
    // B) close it, as the close button would.
    top.AddComponent<NavigationScope>()->BackButton = closeButton;
}

void AdScreen::Present(ShowingAd& ad) {
    current = &ad;
    SceneObject* top = root.Get();
    if (!top || top->IsDestroyed()) {
        Build();
        top = root.Get();
    }
    // A new advertisement: start from a closed button and no click.
    shownSeconds = -1;
    shownFinished = false;
    shownCloseButton = false;
    shownOpening = false;
    SetShown(closeButton ? &closeButton->Host() : nullptr, false);
    SetShown(openingNote.Get(), false);
    top->SetActive(true);
    Refresh();
}

void AdScreen::Dismiss(ShowingAd& ad) {
    if (current == &ad) current = nullptr;
    if (current) return;
    SetShown(root.Get(), false);
}

void AdScreen::PollInput() { Refresh(); }

void AdScreen::Refresh() {
    if (!current) return;
    const ShowingAd& ad = *current;
    const bool finished = ad.IsFinished();
    // Capped so a configured duration of any length converts safely.
    const double remaining = std::min(ad.RemainingSeconds(), 1e6);
    // Until the reward has really come the countdown never reads 0.
    const int seconds = finished ? 0 : std::max(1, static_cast<int>(std::ceil(remaining)));

    if (Text* text = countdown.Get(); text && (seconds != shownSeconds || finished != shownFinished)) {
        if (finished) {
            text->SetText(RewardGrantedText);
        } else {
            // Written into the text's own storage: no allocation once it has held a countdown.
            char buffer[64];
            const size_t prefix = std::strlen(CountdownPrefix);
            std::memcpy(buffer, CountdownPrefix, prefix);
            const auto [end, error] = std::to_chars(buffer + prefix, buffer + sizeof buffer - 8, seconds);
            (void)error;  // an int always fits
            const size_t suffix = std::strlen(CountdownSuffix);
            std::memcpy(end, CountdownSuffix, suffix);
            text->SetText(std::string_view(buffer, static_cast<size_t>(end - buffer) + suffix));
        }
        shownSeconds = seconds;
        shownFinished = finished;
    }

    if (Image* bar = progressBar.Get()) {
        const double duration = ad.DurationSeconds();
        bar->FillAmount =
            finished || duration <= 0 ? 1.0f : static_cast<float>(std::clamp(1.0 - remaining / duration, 0.0, 1.0));
    }

    if (const bool canClose = ad.CanClose(); canClose != shownCloseButton) {
        SetShown(closeButton ? &closeButton->Host() : nullptr, canClose);
        shownCloseButton = canClose;
    }
    if (const bool clicked = ad.WasClicked(); clicked != shownOpening) {
        SetShown(openingNote.Get(), clicked);
        shownOpening = clicked;
    }
}

void AdScreen::AdClicked() {
    if (!current || current->WasClicked()) return;
    current->Click();
    Refresh();
}

void AdScreen::CloseClicked() {
    if (!current || !current->CanClose()) return;
    current->Close();
    Refresh();
}

}  // namespace Engine
