#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/input/IUiInputTarget.h"
#include "engine/input/InputEvent.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/IOverlayRenderer.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiFrameStats.h"

namespace Engine {

class Canvas;
class Button;
class InputField;
class NavigationScope;
class Runtime;
class SceneObject;
class UiLayout;
class UiPainter;
struct PointerEventData;

// The user interface: lays out every active canvas, routes pointers to widgets and draws them.
//
// Add it once: runtime.AddSystem<UiSystem>(runtime). Canvases register themselves when enabled;
// the system offers itself to the input system as the runtime's IUiInputTarget.
// Headless, each frame's Draw() still lays out and builds the draw lists (so tests can see what
// would be drawn), unless DrawHeadless is off; in a window, RenderOverlay() does that and draws
// them with OpenGL.
//
// Pointers: window pixels, origin top left, y down. A press goes to the topmost widget with a
// raycast-target graphic under it (canvases by sort order, then later siblings on top), and from
// there to the nearest object that handles pointer-down; the release goes to the same object,
// and a click follows when the pointer is released over the object that took the press (and no
// drag took it over). Only active and enabled components take part. Each pointer id keeps its
// own state; the mouse is pointer 0.
class UiSystem : public RuntimeSystem, public IOverlayRenderer, public IUiInputTarget {
public:
    struct Options {
        std::filesystem::path fontDirectory = "/usr/share/fonts/truetype/dejavu";
        int screenWidth = 1280;
        int screenHeight = 720;
    };
    explicit UiSystem(Runtime& runtime);
    UiSystem(Runtime& runtime, Options options);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // ---- Frame hooks ----
    // Without a window: lays out and builds the draw lists (false: for long simulations that
    // nobody looks at, each frame only marks the layout out of date, and the next reader of a
    // laid-out rectangle, a press or a focus query lays out then; a frame that nobody reads
    // costs nothing).
    bool DrawHeadless = true;
    void Draw() override;
    void AttachGraphics() override;
    void DetachGraphics() override;
    void RenderOverlay(int drawableWidth, int drawableHeight) override;

    // ---- Screen and camera ----
    // The drawable size in pixels; pointer positions are taken in the same pixels (the window
    // gives both in window pixels, which match the drawable on X11).
    void SetScreenSize(int width, int height) override;
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    // Projects a world point to window pixels (y down); false when it is behind the camera.
    // World-space canvases are drawn only with it.
    void SetWorldToScreen(std::function<bool(const Vector3& world, Vector2& screenPixels)> projection);

    // ---- Pointers ----
    // True when a widget with a raycast target was under the press.
    bool PointerDown(int pointerId, Vector2 position, MouseButton button = MouseButton::Left) override;
    void PointerMove(int pointerId, Vector2 position) override;
    void PointerUp(int pointerId, Vector2 position) override;
    // Ends a press without a click (focus lost, touch cancelled).
    void PointerCancel(int pointerId) override;
    // Mouse wheel at `position`; true when a widget took it.
    bool Scroll(Vector2 position, Vector2 delta) override;
    bool IsPointerDown(int pointerId) const;
    // The topmost widget object under `position` that catches pointers, or null.
    SceneObject* Raycast(Vector2 position);
    bool IsPointerOverWidget(Vector2 position) { return Raycast(position) != nullptr; }
    // Pixels a pressed pointer must move before a drag starts (for widgets that want a threshold).
    float DragThreshold = 10.0f;

    // ---- Keyboard and gamepad standing in for a finger ----
    // Holds or releases `widget` as an extra pointer would: the press goes to its pointer-down
    // handler (or the nearest parent's), the release to the same object, followed by a click.
    // Holding an already held widget does nothing; so does releasing one that is not held.
    void SimulatePointerHold(SceneObject& widget, bool held);
    bool IsSimulatedHeld(const SceneObject& widget) const;
    // Press and release at once: a click.
    void SimulateClick(SceneObject& widget);

    // ---- Focus: the keyboard and the gamepad on a desktop ----
    // The focus lies on one interactable button or slider of the panel in front, found from the
    // top of the screen down: the frontmost active NavigationScope takes the focus for the
    // widgets inside it; else the topmost screen-space canvas (with KeyboardNavigation) that has
    // any widget to focus. A full-screen graphic that catches the pointer (the loading overlay,
    // an advertisement's backdrop) ends the search: what lies under it gets no keys, as it gets
    // no pointer. The focus starts on the scope's DefaultButton (or on what it last had), else on
    // the first widget in the hierarchy's order, and is drawn as a ring.
    //
    // Up/Down/Left/Right move it to the nearest widget that way (a focused slider takes the
    // arrows along its own axis and steps its value by a tenth); Next/Previous go round in the
    // hierarchy's order; Submit clicks the focused button as a pointer would; Cancel clicks the
    // scope's BackButton or runs its OnBack. True when the command did something; also when a
    // cover took it without a use (so that Escape under an advertisement does not also leave the
    // match), and for Submit when a panel is in front. Escape on a panel with no back is left to
    // the game.
    bool Navigate(UiNavigation command) override;
    // The focused widget's object, as of the last drawn frame or command (null: none).
    SceneObject* FocusedWidget() const;
    // Moves the focus to `widget` when it can take it now; false otherwise.
    bool SetFocusedWidget(SceneObject* widget);
    // The panel whose widgets the focus lies among, or null.
    NavigationScope* FrontScope() const;
    // The button under the mouse (drawn highlighted), or null.
    Button* HoveredButton() const;
    // Lays out and brings the focus up to date with what is on screen now (each drawn frame
    // does this).
    void RefreshFocus();
    bool ShowFocus = true;

    // ---- Text entry ----
    // The focused input field gets typed text and the editing keys (Backspace, Return / Enter,
    // Escape); KeyDown returns true when the field took the key.
    void TextInput(std::string_view utf8) override;
    bool KeyDown(std::string_view keyName) override;
    bool IsEditingText() const override;
    InputField* FocusedField() const;
    SceneObject* Selected() const;
    void SetSelected(SceneObject* object);
    // Used by InputField.
    void SetFocusedField(InputField* field);
    void ClearFocusedField(const InputField* field);

    // ---- Canvases and layout ----
    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(Canvas& canvas);
    // Lays out every canvas now (rectangles are otherwise refreshed each drawn frame and before
    // each press and release).
    void LayoutNow();
    // Lays out when the last layout is out of date (a frame passed undrawn since); RectTransform
    // calls it before it hands out a result.
    void EnsureLayout() {
        if (layoutStale) LayoutNow();
    }
    // Layout passes made so far (for tests of when the layout is computed).
    uint64_t LayoutCount() const { return layoutCount; }

    // ---- What was drawn ----
    const UiFrameStats& LastFrame() const;
    bool FontsLoaded() const;
    bool FontHasGlyph(char32_t character, bool bold = false) const;
    Vector2 MeasureText(std::string_view text, float pixelSize, bool bold = false) const;
    bool GraphicsAttached() const;

private:
    struct Pointer;
    struct SimulatedHold;
    Pointer& PointerFor(int pointerId);
    Pointer* FindPointer(int pointerId);
    const Pointer* FindPointer(int pointerId) const;
    void EndPress(Pointer& p, bool allowClick);
    void BuildFrame(int width, int height);
    void SortCanvases();
    struct Focusable {
        SceneObject* object = nullptr;
        const Canvas* canvas = nullptr;
        Rect screen;
        float cornerRadius = 0;  // pixels
    };
    void CollectFocusables();
    int FocusIndex() const;
    void SetFocus(SceneObject* object);
    void UpdateHover();
    bool MoveFocus(float dx, float dy);
    bool StepSlider(UiNavigation command);
    bool InFront() const;
    void RefreshFocusNow();  // on this frame's layout
    // The painter, made with its font atlas when first needed: a run that never draws nor
    // measures a text (a headless match) never rasterises the fonts.
    UiPainter& Painter() const;

    Runtime& runtime;
    Options options;
    int screenWidth;
    int screenHeight;
    std::function<bool(const Vector3&, Vector2&)> worldToScreen;
    std::vector<Canvas*> canvases;        // registered, in order of registration
    std::vector<Canvas*> drawOrder;       // root canvases, sorted, rebuilt each layout
    std::unique_ptr<UiLayout> layout;
    bool layoutStale = true;  // no layout yet, or an undrawn frame passed since the last
    uint64_t layoutCount = 0;
    mutable std::unique_ptr<UiPainter> painter;
    std::vector<Pointer> pointers;
    std::vector<SimulatedHold> holds;
    int nextSimulatedPointer = -2;
    Ref<SceneObject> selected;
    Ref<InputField> focusedField;
    // Navigation.
    std::vector<Focusable> focusables;  // of the panel in front, in hierarchy order
    Ref<NavigationScope> frontScope;
    bool keysBlocked = false;  // a full-screen cover settled the last search
    Ref<SceneObject> focused;
    Ref<NavigationScope> focusedIn;  // the panel in front when the focus was given
    Rect focusedRect;                // where the focused widget was last seen
    Ref<Button> hovered;
    Vector2 mousePosition;
    bool mouseKnown = false;
};

}  // namespace Engine
