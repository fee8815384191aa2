/*
 * Turns pointer, scroll, key and text input into calls on widget handlers, and builds the UI's
 * frames. A frame runs in a fixed order: layout, keyboard focus, hover, then the painter, because
 * each of the later steps reads the nodes that the layout produced. Pointer input hit-tests a
 * fresh layout, walks up the parents to the nearest handler, and keeps the press in a record per
 * pointer id until the release. Keyboard navigation works on a list of reachable widgets gathered
 * from the topmost nodes down, and presses buttons through simulated holds. Handlers may destroy
 * widgets or press again, so state is held in Ref handles and looked up afresh after calls.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/RenderTextures.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/IScrollHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/NavigationScope.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

// State of one pointer id from its press to its release. Records stay in the list after the
// release, so a later press with the same id reuses its entry.
struct UiSystem::Pointer {
    int id = 0;
    bool down = false;
    bool dragging = false;
    // Set by a press and cleared when a drag goes to an object other than the pressed one;
    // EndPress sends no click without it.
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    MouseButton button = MouseButton::Left;
    Vector2 position;
    Vector2 pressPosition;
    Ref<SceneObject> rawPress;  // the widget hit by the press
    Ref<SceneObject> press;     // gets the release (and the click)
    Ref<SceneObject> drag;      // drag target
};

// A press made by code instead of a pointer. The receiver of the press is stored at the start, so
// the release goes to that same object even if the hierarchy has changed since.
struct UiSystem::SimulatedHold {
    Ref<SceneObject> widget;
    Ref<SceneObject> press;
    int pointerId = 0;
};

namespace {

// The interface is found by dynamic_cast over the components, so a handler needs no registration.
// A disabled one doesn't count, which lets HandlerOf go on to the parents.
template <class I>
bool Handles(const SceneObject& object) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (c && dynamic_cast<I*>(c) && c->IsActiveAndEnabled()) return true;
    }
    return false;
}

// The nearest object from `start` upward with an active, enabled handler of I.
template <class I>
SceneObject* HandlerOf(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->Parent())
        if (!o->IsDestroyed() && o->ActiveInHierarchy() && Handles<I>(*o)) return o;
    return nullptr;
}

// Calls every active, enabled handler of I on `object`; an exception is logged per handler.
template <class I, class F>
void Execute(Runtime& runtime, SceneObject* object, const char* name, F&& call) {
    // Null is accepted, so callers can pass the result of HandlerOf or an emptied handle without
    // testing it.
    if (!object || object->IsDestroyed()) return;
    // The list may change while handlers run; read it afresh each step.
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (I* handler = dynamic_cast<I*>(c)) runtime.Guard(*c, name, [&] { call(*handler); });
    }
}

// Tests the component's own state. An object whose T is disabled is passed over and the search
// goes on with its parent.
template <class T>
T* ComponentInParents(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->Parent())
        if (T* t = o->GetComponent<T>(); t && t->IsActiveAndEnabled()) return t;
    return nullptr;
}

}  // namespace

UiSystem::UiSystem(Runtime& runtime_) : UiSystem(runtime_, Options{}) {}

// The sizes are read from the member options, as options_ has been moved from by then. That member
// must therefore stay declared before the sizes. Both are raised to at least 1, so the layout
// starts with a screen that has an area.
UiSystem::UiSystem(Runtime& runtime_, Options options_)
    : runtime(runtime_),
      options(std::move(options_)),
      screenWidth(std::max(1, options.screenWidth)),
      screenHeight(std::max(1, options.screenHeight)),
      layout(std::make_unique<UiLayout>()) {
    canvases.reserve(16);
    drawOrder.reserve(16);
    pointers.reserve(4);
    focusables.reserve(32);
    // Canvases that were enabled before this system was added.
    for (Canvas* c : runtime.FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled()) RegisterCanvas(*c);
    // Done last, so that input can reach this system only once the canvases are known.
    runtime.ProvideSystemInterface<IUiInputTarget>(this);
}

UiSystem::~UiSystem() {
    // A replacement may already have offered itself (AddSystem builds it before dropping this).
    if (runtime.GetSystemInterface<IUiInputTarget>() == this) runtime.ProvideSystemInterface<IUiInputTarget>(nullptr);
}

// The painter is made the first time something attaches, builds a frame or asks about fonts. Code
// that only wants to know whether one exists tests the pointer itself, since calling this would
// create it.
UiPainter& UiSystem::Painter() const {
    if (!painter) painter = std::make_unique<UiPainter>(options.fontDirectory);
    return *painter;
}

// ---- Frames ----

void UiSystem::Draw() {
    // In a window the overlay pass builds the frame with the drawable's size.
    if (painter && painter->Attached()) return;
    // With no frame to build, the layout is just marked out of date; the next LayoutNow clears the
    // mark.
    if (DrawHeadless) BuildFrame(screenWidth, screenHeight);
    else layoutStale = true;
}

void UiSystem::AttachGraphics() { Painter().Attach(); }
void UiSystem::DetachGraphics() {
    if (painter) painter->Detach();
}

void UiSystem::RenderOverlay(int drawableWidth, int drawableHeight) {
    // An empty drawable is skipped before the size is stored, so the last usable screen size stays
    // in force.
    if (drawableWidth <= 0 || drawableHeight <= 0) return;
    // Must come before BuildFrame: the layout reads the stored size, while the arguments of
    // BuildFrame go only to the painter.
    SetScreenSize(drawableWidth, drawableHeight);
    BuildFrame(drawableWidth, drawableHeight);
    Painter().Render();
}

// The order matters. The focus and the hover both read the nodes of this layout, and the hover may
// still change tints on graphics before the painter receives the nodes.
void UiSystem::BuildFrame(int width, int height) {
    LayoutNow();
    RefreshFocusNow();
    UpdateHover();
    UiPainter::FrameInput input;
    input.width = width;
    input.height = height;
    input.deltaTime = runtime.GetTime().UnscaledDeltaTime();
    input.time = runtime.GetTime().UnscaledTimeSinceStart();
    const InputField* field = focusedField.Get();
    input.caretText = field && field->IsFocused() ? field->TextComponent.Get() : nullptr;
    input.resources = &runtime.Resources();
    input.pictures = runtime.GetSystem<RenderTextures>();
    // The index refers to the list gathered by RefreshFocusNow above. It is -1 when nothing has
    // the focus, and no ring is requested then.
    if (const int i = FocusIndex(); ShowFocus && i >= 0) {
        input.showFocus = true;
        input.focusRect = focusables[static_cast<size_t>(i)].screen;
        input.focusRadius = focusables[static_cast<size_t>(i)].cornerRadius;
    }
    Painter().BuildFrame(layout->Nodes(), input);
}

// Each side is checked on its own, so a bad width doesn't discard a good height. Nothing is laid
// out here; the new size takes effect with the next layout pass.
void UiSystem::SetScreenSize(int width, int height) {
    if (width > 0) screenWidth = width;
    if (height > 0) screenHeight = height;
}

void UiSystem::SetWorldToScreen(std::function<bool(const Vector3&, Vector2&)> projection) {
    worldToScreen = std::move(projection);
}

// ---- Canvases ----

void UiSystem::RegisterCanvas(Canvas& canvas) {
    // A canvas already listed isn't added again, so registering twice changes nothing.
    if (std::find(canvases.begin(), canvases.end(), &canvas) == canvases.end()) canvases.push_back(&canvas);
}

// The list holds plain pointers that SortCanvases follows, so a canvas has to be taken out before
// it is destroyed.
void UiSystem::UnregisterCanvas(Canvas& canvas) { std::erase(canvases, &canvas); }

void UiSystem::SortCanvases() {
    drawOrder.clear();
    // Disabled canvases stay registered but are left out of this pass. A canvas inside another one
    // is left out too, so that only the outermost canvases start a layout.
    for (Canvas* c : canvases)
        if (c->IsActiveAndEnabled() && !c->Host().IsTemplate() && !c->ParentCanvas()) drawOrder.push_back(c);
    // World-space panels lie beneath the screen; then by sort order. Insertion sort: stable,
    // no allocation, and the list is short and nearly sorted from frame to frame.
    auto key = [](const Canvas* c) { return std::pair{c->Mode == RenderMode::ScreenSpace ? 1 : 0, c->SortOrder}; };
    // With keys (1,5), (0,9), (1,2) the second moves ahead of the first, then (1,2) passes (1,5)
    // but stops at (0,9), giving (0,9), (1,2), (1,5). Equal keys don't pass each other, so such
    // canvases keep the order in which they were registered.
    for (size_t i = 1; i < drawOrder.size(); ++i) {
        Canvas* c = drawOrder[i];
        size_t j = i;
        while (j > 0 && key(drawOrder[j - 1]) > key(c)) {
            drawOrder[j] = drawOrder[j - 1];
            --j;
        }
        drawOrder[j] = c;
    }
}

void UiSystem::LayoutNow() {
    // Cleared first: widgets that read their rectangles while being laid out get this pass.
    layoutStale = false;
    ++layoutCount;
    SortCanvases();
    // Runs a complete pass whether or not anything changed. Code that reads the nodes directly
    // relies on this having been called first.
    layout->Build(drawOrder, static_cast<float>(screenWidth), static_cast<float>(screenHeight), worldToScreen);
}

// Lays out before testing, so the hit reflects changes made since the last frame. The price is a
// layout pass per call; UpdateHover asks the layout directly to avoid a second one.
SceneObject* UiSystem::Raycast(Vector2 position) {
    LayoutNow();
    return layout->Raycast(position);
}

// ---- Pointers ----

UiSystem::Pointer* UiSystem::FindPointer(int pointerId) {
    for (Pointer& p : pointers)
        if (p.id == pointerId) return &p;
    return nullptr;
}

const UiSystem::Pointer* UiSystem::FindPointer(int pointerId) const {
    for (const Pointer& p : pointers)
        if (p.id == pointerId) return &p;
    return nullptr;
}

// Adding a record can move the whole list in memory, so a reference from here isn't valid after
// handlers have run. The callers look the pointer up by id again instead.
UiSystem::Pointer& UiSystem::PointerFor(int pointerId) {
    if (Pointer* p = FindPointer(pointerId)) return *p;
    pointers.push_back(Pointer{});
    pointers.back().id = pointerId;
    return pointers.back();
}

bool UiSystem::IsPointerDown(int pointerId) const {
    const Pointer* p = FindPointer(pointerId);
    return p && p->down;
}

bool UiSystem::PointerDown(int pointerId, Vector2 position, MouseButton button) {
    Pointer* existing = FindPointer(pointerId);
    // A second press without a release in between ends the first one, with OnPointerUp but without
    // a click.
    if (existing && existing->down) EndPress(*existing, false);
    SceneObject* hit = Raycast(position);

    // A press anywhere but on the field being edited ends its edit.
    InputField* hitField = ComponentInParents<InputField>(hit);
    // With no field under the pointer hitField is null, so the edit ends there as well. The line
    // after then clears the selection.
    if (InputField* focused = focusedField.Get(); focused && focused != hitField) focused->DeactivateInputField();
    SetSelected(hitField ? &hitField->Host() : nullptr);

    // The record is filled in before any handler runs, so IsPointerDown already answers true
    // inside OnPointerDown.
    Pointer& p = PointerFor(pointerId);
    p.down = true;
    p.dragging = false;
    p.eligibleForClick = true;
    p.button = button;
    p.position = p.pressPosition = position;
    p.rawPress = Ref<SceneObject>(hit);

    PointerEventData data;
    data.PointerId = pointerId;
    data.Button = button;
    data.Position = data.PressPosition = position;
    data.PressedWidget = hit;

    // Pointer 0 alone supplies the position that UpdateHover tests; other ids leave the hover as
    // it is.
    if (pointerId == 0) {
        mousePosition = position;
        mouseKnown = true;
    }
    // The widget clicked with the mouse takes the keyboard's focus too.
    if (hit) {
        // Uses the layout that Raycast has just made. The walk upward lets a press on a button's
        // label focus the button; if no parent is in the list, the focus stays where it was.
        CollectFocusables();
        for (SceneObject* o = hit; o; o = o->Parent()) {
            auto it = std::find_if(focusables.begin(), focusables.end(), [o](const Focusable& f) { return f.object == o; });
            if (it != focusables.end()) {
                SetFocus(o);
                break;
            }
        }
    }

    SceneObject* downTarget = HandlerOf<IPointerDownHandler>(hit);
    Execute<IPointerDownHandler>(runtime, downTarget, "OnPointerDown",
                                 [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // The press belongs to the pointer-down handler, or else to whatever would take the click.
    SceneObject* pressTarget = downTarget ? downTarget : HandlerOf<IPointerClickHandler>(hit);
    // Handlers may have deactivated or destroyed things; the handles read empty then.
    Pointer& q = PointerFor(pointerId);
    q.press = Ref<SceneObject>(pressTarget);
    // Looked up after the pointer-down handlers, so it sees whatever they enabled, disabled or
    // removed. The drag target may be a different object from the one that holds the press.
    SceneObject* dragTarget = HandlerOf<IDragHandler>(hit);
    q.drag = Ref<SceneObject>(dragTarget);
    // One drag handler that asks for the threshold is enough to apply it to the whole target.
    q.useDragThreshold = false;
    if (dragTarget)
        for (size_t i = 0; i < dragTarget->ComponentCount(); ++i)
            if (auto* d = dynamic_cast<IDragHandler*>(dragTarget->ComponentAt(i)); d && d->UseDragThreshold())
                q.useDragThreshold = true;
    // True for any widget that was hit, even if no handler took the press.
    return hit != nullptr;
}

void UiSystem::PointerMove(int pointerId, Vector2 position) {
    if (pointerId == 0) {
        mousePosition = position;
        mouseKnown = true;
    }
    Pointer* found = FindPointer(pointerId);
    if (!found) {
        // Hovering: only the position matters, for the next press.
        PointerFor(pointerId).position = position;
        return;
    }
    Pointer& p = *found;
    // Taken before the stored position is overwritten. It covers the step since the last move,
    // while PressPosition lets a handler work out the whole distance.
    const Vector2 delta = position - p.position;
    p.position = position;
    // A pointer that isn't pressed sends no events; the highlight of buttons is worked out once
    // per frame in UpdateHover.
    if (!p.down) return;
    SceneObject* dragTarget = p.drag.Get();
    if (!dragTarget) return;

    PointerEventData data;
    data.PointerId = pointerId;
    data.Button = p.button;
    data.Position = position;
    data.PressPosition = p.pressPosition;
    data.Delta = delta;
    data.PressedWidget = p.rawPress.Get();

    if (!p.dragging) {
        const float moved = Vector2::Distance(position, p.pressPosition);
        // Returning to the exact press position never starts a drag. From (100,100) to (103,104)
        // the distance is 5, which starts one at once without the threshold, and otherwise only if
        // DragThreshold is at most 5.
        if (moved <= 0.0f || (p.useDragThreshold && moved < DragThreshold)) return;
        p.dragging = true;
        data.Dragging = true;
        Execute<IBeginDragHandler>(runtime, dragTarget, "OnBeginDrag",
                                   [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // A drag taken by another object (a scroll view under a button) ends the press: the
        // button is released and will not be clicked.
        Pointer& q = PointerFor(pointerId);
        if (SceneObject* press = q.press.Get(); press && press != dragTarget) {
            // The press is emptied after this call, so the later EndPress doesn't send a second
            // OnPointerUp.
            Execute<IPointerUpHandler>(runtime, press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            PointerFor(pointerId).eligibleForClick = false;
            PointerFor(pointerId).press.Reset();
        }
    }
    data.Dragging = true;
    // The move that starts a drag sends OnBeginDrag and then OnDrag. The target is read again,
    // because a handler may have ended the press; it is empty then and nothing is called.
    Execute<IDragHandler>(runtime, PointerFor(pointerId).drag.Get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(data); });
}

void UiSystem::PointerUp(int pointerId, Vector2 position) {
    Pointer* p = FindPointer(pointerId);
    if (!p || !p->down) return;
    // Stored first, because EndPress looks for the click target at this position.
    p->position = position;
    EndPress(*p, true);
}

// Ends the press like a release, but with no click; a drag in progress still gets its OnEndDrag.
void UiSystem::PointerCancel(int pointerId) {
    if (Pointer* p = FindPointer(pointerId); p && p->down) EndPress(*p, false);
}

// Sends the release, then the click, then the end of the drag. The record is emptied before the
// first call, so a handler that presses the same pointer again starts from a clean state and its
// new press isn't overwritten afterwards.
void UiSystem::EndPress(Pointer& pointer, bool allowClick) {
    const int id = pointer.id;
    pointer.down = false;
    PointerEventData data;
    data.PointerId = id;
    data.Button = pointer.button;
    data.Position = pointer.position;
    data.PressPosition = pointer.pressPosition;
    data.Dragging = pointer.dragging;
    data.PressedWidget = pointer.rawPress.Get();
    // Take everything out before calling handlers: they may press again or add pointers.
    SceneObject* press = pointer.press.Get();
    // A drag target that was found but never moved far enough got no OnBeginDrag, so it gets no
    // OnEndDrag either.
    SceneObject* drag = pointer.dragging ? pointer.drag.Get() : nullptr;
    const bool eligible = pointer.eligibleForClick;
    // Kept beside the plain pointers because OnPointerUp may destroy the objects; the handles are
    // asked again before the click and the end of the drag.
    const Ref<SceneObject> pressRef = pointer.press, dragRef = pointer.drag;
    pointer.press.Reset();
    pointer.drag.Reset();
    pointer.rawPress.Reset();
    pointer.dragging = false;

    Execute<IPointerUpHandler>(runtime, press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // The release must lead up to the same click handler that holds the press. Pressing a button's
    // label and releasing on its picture still clicks, as both lead to the button; releasing on a
    // neighbour doesn't. A press held by an object with no click handler never matches.
    if (allowClick && eligible && pressRef) {
        SceneObject* over = Raycast(data.Position);
        if (pressRef.Get() == HandlerOf<IPointerClickHandler>(over))
            Execute<IPointerClickHandler>(runtime, pressRef.Get(), "OnPointerClick",
                                          [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (drag && dragRef)
        Execute<IEndDragHandler>(runtime, dragRef.Get(), "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(data); });
}

bool UiSystem::Scroll(Vector2 position, Vector2 delta) {
    SceneObject* target = HandlerOf<IScrollHandler>(Raycast(position));
    // False tells the caller that nothing under the position takes scrolling, so the input can be
    // used elsewhere.
    if (!target) return false;
    PointerEventData data;
    data.Position = position;
    data.ScrollDelta = delta;
    Execute<IScrollHandler>(runtime, target, "OnScroll", [&](IScrollHandler& h) { h.OnScroll(data); });
    return true;
}

// ---- Simulated presses ----

void UiSystem::SimulatePointerHold(SceneObject& widget, bool held) {
    // Holds whose widget is gone are dropped without a release, and a new hold can't be confused
    // with them.
    std::erase_if(holds, [](const SimulatedHold& h) { return !h.widget; });
    auto it = std::find_if(holds.begin(), holds.end(), [&](const SimulatedHold& h) { return h.widget.Get() == &widget; });
    PointerEventData data;
    data.Button = MouseButton::Left;
    // The centre of the widget stands in for a pointer position. There is no hit test, so a widget
    // covered by another one is reached too.
    if (const auto* rect = widget.GetComponent<RectTransform>()) data.Position = data.PressPosition = rect->ScreenRect().Center();
    data.PressedWidget = &widget;
    if (held) {
        // Holding a widget that is already held does nothing, so there is one hold per widget.
        if (it != holds.end()) return;
        SimulatedHold hold;
        hold.widget = Ref<SceneObject>(&widget);
        // Counting down gives simultaneous holds different ids.
        hold.pointerId = nextSimulatedPointer--;
        data.PointerId = hold.pointerId;
        SceneObject* down = HandlerOf<IPointerDownHandler>(&widget);
        hold.press = Ref<SceneObject>(down ? down : HandlerOf<IPointerClickHandler>(&widget));
        // Stored before the handler runs, so IsSimulatedHeld is already true inside OnPointerDown
        // and a release from there finds its hold.
        holds.push_back(hold);
        Execute<IPointerDownHandler>(runtime, down, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        return;
    }
    if (it == holds.end()) return;
    // Copied and erased before the calls, because handlers may start or end other holds and the
    // iterator would no longer be valid.
    const SimulatedHold hold = *it;
    holds.erase(it);
    data.PointerId = hold.pointerId;
    SceneObject* press = hold.press.Get();
    Execute<IPointerUpHandler>(runtime, press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Checked after OnPointerUp, so a widget destroyed or disabled by that handler isn't clicked.
    if (press && hold.widget && press == HandlerOf<IPointerClickHandler>(hold.widget.Get()))
        Execute<IPointerClickHandler>(runtime, press, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

bool UiSystem::IsSimulatedHeld(const SceneObject& widget) const {
    return std::any_of(holds.begin(), holds.end(), [&](const SimulatedHold& h) { return h.widget.Get() == &widget; });
}

void UiSystem::SimulateClick(SceneObject& widget) {
    // Without this test the second call below would end a hold that belongs to someone else.
    if (IsSimulatedHeld(widget)) return;
    SimulatePointerHold(widget, true);
    SimulatePointerHold(widget, false);
}

// ---- Focus ----

namespace {

// What one laid-out object offers the focus search.
struct NodeRole {
    bool focusable = false;
    bool blocker = false;  // catches the pointer over the whole screen
    NavigationScope* scope = nullptr;
    float cornerRadius = 0;  // canvas units, of the button's own image
};

// Collects the roles of all enabled widgets on one object. The rectangle passed in is already
// clipped, so a cover counts by what is visible of it.
NodeRole RoleOf(const UiNode& node, const Rect& drawn, float screenWidth, float screenHeight) {
    NodeRole role;
    const SceneObject& object = *node.object;
    ForEachWidget(node, [&](UiBehaviour& widget) {
        UiBehaviour* u = &widget;
        if (u->IsDestroyed() || !u->Enabled()) return;
        switch (u->Kind()) {
            case UiKind::Button: {
                const auto* b = static_cast<const Button*>(u);
                if (b->Interactable() && b->Navigable) role.focusable = true;
                if (const auto* image = dynamic_cast<const Image*>(b->ResolvedTargetGraphic())) role.cornerRadius = image->CornerRadius;
                break;
            }
            case UiKind::Slider:
                if (static_cast<const Slider*>(u)->Interactable) role.focusable = true;
                if (const auto* track = object.GetComponent<Image>()) role.cornerRadius = track->CornerRadius;
                break;
            case UiKind::Image:
            case UiKind::Text:
                // Half a pixel of tolerance absorbs rounding. On a 1920 by 1080 screen, a graphic
                // reaching from x 0.3 to 1919.6 still covers the width, and one starting at x 1
                // doesn't. Graphics that ignore the pointer block nothing.
                if (static_cast<const Graphic*>(u)->RaycastTarget && drawn.x <= 0.5f && drawn.y <= 0.5f &&
                    drawn.XMax() >= screenWidth - 0.5f && drawn.YMax() >= screenHeight - 0.5f)
                    role.blocker = true;
                break;
            case UiKind::NavigationScope: role.scope = static_cast<NavigationScope*>(u); break;
            default: break;
        }
    });
    return role;
}

// The object itself counts as its own surroundings. A disabled scope is passed over in favour of
// one further out.
NavigationScope* ScopeAround(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->Parent())
        if (auto* scope = o->GetComponent<NavigationScope>(); scope && scope->Enabled() && !scope->IsDestroyed()) return scope;
    return nullptr;
}

bool IsInside(const SceneObject* object, const SceneObject* root) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

}  // namespace

// Gathers the widgets the keyboard can reach, and finds what holds the keys. It reads the nodes of
// the last layout and doesn't make one, so callers lay out first. Indices from FocusIndex are out
// of date once this has run.
void UiSystem::CollectFocusables() {
    focusables.clear();
    frontScope.Reset();
    keysBlocked = false;
    const std::vector<UiNode>& nodes = layout->Nodes();
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    SceneObject* settledBy = nullptr;
    NavigationScope* scope = nullptr;
    // From the top of the screen down; the widgets found are in reverse drawing order here.
    for (size_t i = nodes.size(); i-- > 0;) {
        const UiNode& n = nodes[i];
        SceneObject& o = *n.object;
        // World-space panels take no part in keyboard navigation.
        if (o.IsDestroyed() || !o.ActiveInHierarchy() || !n.canvas || n.canvas->Mode != RenderMode::ScreenSpace) continue;
        const Rect drawn = Rect::Intersection(n.screen, n.clip);
        const NodeRole role = RoleOf(n, drawn, w, h);
        const bool navigable = n.canvas->KeyboardNavigation;
        // A widget clipped away completely, such as one scrolled out of view, can't be reached.
        // For one that is partly visible the full rectangle is stored, so the ring surrounds the
        // entire widget.
        if (navigable && role.focusable && drawn.width > 0 && drawn.height > 0)
            focusables.push_back({&o, n.canvas, n.screen, role.cornerRadius * n.pixelsPerUnit.x});
        // The search stops at the topmost scope, so widgets drawn beneath it aren't considered.
        if (navigable && role.scope) {
            scope = role.scope;
            break;
        }
        // Unlike widgets and scopes, a cover counts even on a canvas with keyboard navigation
        // turned off: it hides what lies below either way.
        if (role.blocker) {
            settledBy = &o;
            keysBlocked = true;
            break;
        }
    }
    // When the search met no scope, the one around the cover applies, or else the one around the
    // topmost widget.
    if (!scope) scope = ScopeAround(settledBy ? settledBy : focusables.empty() ? nullptr : focusables.front().object);
    if (scope) {
        const SceneObject* root = &scope->Host();
        std::erase_if(focusables, [root](const Focusable& f) { return !IsInside(f.object, root); });
        frontScope = Ref<NavigationScope>(scope);
    } else if (!focusables.empty()) {
        // Without a scope the topmost canvas takes the keys alone. If A lies on a lower canvas and
        // B then C on the upper one, the list is C, B, A here; A is removed and the reversal below
        // leaves B, C. The reversal must stay last, since front() means topmost until then.
        const Canvas* top = focusables.front().canvas;
        std::erase_if(focusables, [top](const Focusable& f) { return f.canvas != top; });
    }
    std::reverse(focusables.begin(), focusables.end());
}

// Gives -1 both when nothing has the focus and when the focused widget isn't in the current list.
int UiSystem::FocusIndex() const {
    const SceneObject* f = focused.Get();
    if (!f) return -1;
    for (size_t i = 0; i < focusables.size(); ++i)
        if (focusables[i].object == f) return static_cast<int>(i);
    return -1;
}

void UiSystem::SetFocus(SceneObject* object) {
    // The scope is compared as well, because the same widget may come to be focused under a
    // different front scope.
    if (focused.Get() != object || focusedIn.Get() != frontScope.Get()) {
        focused = Ref<SceneObject>(object);
        focusedIn = frontScope;
    }
    // Remembers where the focus is on screen, so RefreshFocusNow can find a neighbour if the
    // widget disappears. An object outside the list leaves the old rectangle in place.
    for (const Focusable& f : focusables)
        if (f.object == object) focusedRect = f.screen;
    // Lets the panel get its focus back when it comes to the front again. Clearing the focus
    // doesn't erase this memory.
    if (NavigationScope* scope = frontScope.Get(); object && scope && scope->LastFocus.Get() != object)
        scope->LastFocus = Ref<SceneObject>(object);
}

void UiSystem::RefreshFocus() {
    // For callers without a fresh layout; BuildFrame has one already and goes straight to
    // RefreshFocusNow.
    LayoutNow();
    RefreshFocusNow();
}

void UiSystem::RefreshFocusNow() {
    CollectFocusables();
    // A focus that is still reachable is never moved here; just its rectangle is updated, as the
    // widget may have shifted.
    if (const int i = FocusIndex(); i >= 0) {
        focusedRect = focusables[static_cast<size_t>(i)].screen;
        return;
    }
    auto candidate = [this](SceneObject* o) {
        return o && std::any_of(focusables.begin(), focusables.end(), [o](const Focusable& f) { return f.object == o; });
    };
    SceneObject* next = nullptr;
    NavigationScope* scope = frontScope.Get();
    // Two states without a scope also count as the same panel, since both sides are null then.
    const bool samePanel = focused.Raw() != nullptr && focusedIn.Get() == scope;
    if (samePanel && !focusables.empty()) {
        // The focused widget went away inside the same panel (a toggle swapped for its other
        // half, say): the focus stays where it was on screen.
        const Vector2 at = focusedRect.Center();
        float best = 0;
        // With the old centre at (100,50) and candidates at (100,90) and (160,50), the distances
        // are 40 and 60, so the first is taken. On a tie the widget drawn earlier wins.
        for (const Focusable& f : focusables) {
            const float d = Vector2::Distance(f.screen.Center(), at);
            if (!next || d < best) {
                next = f.object;
                best = d;
            }
        }
    }
    // A panel that has just come to the front tries the widget it last had focused, then its
    // default button. Both must be in the list, so a hidden or disabled one is passed over.
    if (!next && scope) {
        if (candidate(scope->LastFocus.Get())) next = scope->LastFocus.Get();
        else if (Button* b = scope->DefaultButton.Get(); b && candidate(&b->Host())) next = &b->Host();
    }
    if (!next && !focusables.empty()) next = focusables.front().object;
    // With an empty list this is null and clears the focus.
    SetFocus(next);
}

void UiSystem::UpdateHover() {
    Button* now = nullptr;
    // Before the first mouse event the position means nothing, so no button is highlighted.
    if (mouseKnown)
        if (SceneObject* hit = layout->Raycast(mousePosition))
            if (SceneObject* target = HandlerOf<IPointerClickHandler>(hit)) now = target->GetComponent<Button>();
    Button* before = hovered.Get();
    if (now == before) return;
    hovered = Ref<Button>(now);
    // The tints were laid on in this frame's layout; these two change now, not a frame late.
    for (Button* b : {before, now}) {
        if (!b) continue;
        b->SetHighlighted(b == now);
        if (Graphic* g = b->ResolvedTargetGraphic()) g->SetTint(b->CurrentTint());
    }
}

// True if a panel or a full-screen cover holds the keys, as found by the last CollectFocusables.
bool UiSystem::InFront() const { return keysBlocked || frontScope; }

SceneObject* UiSystem::FocusedWidget() const { return focused.Get(); }
NavigationScope* UiSystem::FrontScope() const { return frontScope.Get(); }
Button* UiSystem::HoveredButton() const { return hovered.Get(); }

// Refuses a widget the keyboard couldn't reach at the moment, and leaves the focus unchanged in
// that case.
bool UiSystem::SetFocusedWidget(SceneObject* widget) {
    LayoutNow();
    CollectFocusables();
    if (!widget || std::none_of(focusables.begin(), focusables.end(), [widget](const Focusable& f) { return f.object == widget; }))
        return false;
    SetFocus(widget);
    return true;
}

// The direction is one unit along one axis, with y growing downward. Uses the list as it stands,
// so Navigate refreshes it first.
bool UiSystem::MoveFocus(float dx, float dy) {
    const int from = FocusIndex();
    if (from < 0) return false;
    const Vector2 origin = focusables[static_cast<size_t>(from)].screen.Center();
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < focusables.size(); ++i) {
        if (static_cast<int>(i) == from) continue;
        const Vector2 d = focusables[i].screen.Center() - origin;
        const float along = d.x * dx + d.y * dy;
        // Drops widgets behind the origin or level with it; one pixel of slack keeps a neighbour
        // in the same row from counting as above or below.
        if (along <= 1.0f) continue;
        // Straight ahead is preferred to nearer widgets off to the side.
        const float across = std::fabs(d.x * dy - d.y * dx);
        // Moving right, a widget at offset (100,0) scores 100. One at (60,40) is nearer, but
        // scores 60 + 2 * 40 = 140 and loses.
        const float score = along + 2.0f * across;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    // There is no wrapping: at the edge the focus stays, and the caller learns that the key wasn't
    // used.
    if (best < 0) return false;
    SetFocus(focusables[static_cast<size_t>(best)].object);
    return true;
}

// False means the arrow isn't for a slider, and Navigate then moves the focus with it.
bool UiSystem::StepSlider(UiNavigation command) {
    SceneObject* f = focused.Get();
    Slider* slider = f ? f->GetComponent<Slider>() : nullptr;
    if (!slider || !slider->IsActiveAndEnabled() || !slider->Interactable) return false;
    const bool horizontal = slider->Direction == SliderDirection::LeftToRight || slider->Direction == SliderDirection::RightToLeft;
    int sign = 0;
    if (horizontal && command == UiNavigation::Right) sign = 1;
    if (horizontal && command == UiNavigation::Left) sign = -1;
    if (!horizontal && command == UiNavigation::Up) sign = 1;
    if (!horizontal && command == UiNavigation::Down) sign = -1;
    // An arrow across the slider's axis changes no value, which leaves a way to move off the
    // slider.
    if (sign == 0) return false;
    // Makes the handle follow the arrow: on a right-to-left slider, Right lowers the value.
    if (slider->Direction == SliderDirection::RightToLeft || slider->Direction == SliderDirection::TopToBottom) sign = -sign;
    const float range = slider->MaxValue() - slider->MinValue();
    float step = range / 10.0f;
    // A range of 4 gives a step of 0.4, which rounds to 0; the lower limit of 1 keeps the slider
    // moving.
    if (slider->WholeNumbers) step = std::fmax(1.0f, std::nearbyint(step));
    slider->SetValue(slider->Value() + static_cast<float>(sign) * step);
    return true;
}

bool UiSystem::Navigate(UiNavigation command) {
    // While a field is being edited the keys are its own, so no command is used here.
    if (IsEditingText()) return false;
    RefreshFocus();
    switch (command) {
        case UiNavigation::Up:
        case UiNavigation::Down:
        case UiNavigation::Left:
        case UiNavigation::Right:
            if (StepSlider(command)) return true;
            return MoveFocus(command == UiNavigation::Left ? -1.0f : command == UiNavigation::Right ? 1.0f : 0.0f,
                             command == UiNavigation::Up ? -1.0f : command == UiNavigation::Down ? 1.0f : 0.0f);
        case UiNavigation::Next:
        case UiNavigation::Previous: {
            const int n = static_cast<int>(focusables.size());
            if (n < 2) return false;
            const int from = std::max(0, FocusIndex());
            // Adding n - 1 steps back without a negative remainder: with 3 widgets, Previous from
            // 0 gives (0 + 2) % 3 = 2, the last one.
            const int to = (from + (command == UiNavigation::Next ? 1 : n - 1)) % n;
            SetFocus(focusables[static_cast<size_t>(to)].object);
            return true;
        }
        case UiNavigation::Submit: {
            SceneObject* f = focused.Get();
            Button* button = f ? f->GetComponent<Button>() : nullptr;
            // With no button to press, the key still counts as used while a panel or cover is in
            // front, so it doesn't pass through.
            if (!button || FocusIndex() < 0) return InFront();
            SimulateClick(*f);
            return true;
        }
        case UiNavigation::Cancel: {
            NavigationScope* scope = frontScope.Get();
            if (!scope) return keysBlocked;
            // A usable back button is pressed like any other, so its own handlers run; OnBack is
            // tried only without one.
            if (Button* back = scope->BackButton.Get(); back && back->Interactable() && back->IsActiveAndEnabled()) {
                SimulateClick(back->Host());
                return true;
            }
            // A panel with no way back leaves Escape to the game (the menu key), unless a cover
            // holds the keys.
            if (scope->OnBack.ListenerCount() == 0) return keysBlocked;
            const Ref<NavigationScope> keep(scope);
            runtime.Guard(*scope, "OnBack", [&] { scope->OnBack.Invoke(); });
            return true;
        }
    }
    return false;
}

// ---- Text entry ----

void UiSystem::TextInput(std::string_view utf8) {
    // Text that arrives while no field is being edited is dropped.
    if (InputField* field = focusedField.Get(); field && field->IsFocused()) field->AppendText(utf8);
}

bool UiSystem::KeyDown(std::string_view key) {
    InputField* field = focusedField.Get();
    if (!field || !field->IsFocused()) return false;
    if (key == "Backspace") field->Backspace();
    else if (key == "Return" || key == "Enter" || key == "Keypad Enter" || key == "KP Enter") field->Submit();
    else if (key == "Escape") field->Cancel();
    // Every key belongs to the field while it is being edited (typing "w" walks nobody).
    return true;
}

bool UiSystem::IsEditingText() const {
    const InputField* field = focusedField.Get();
    return field && field->IsFocused();
}

InputField* UiSystem::FocusedField() const { return focusedField.Get(); }
SceneObject* UiSystem::Selected() const { return selected.Get(); }

void UiSystem::SetSelected(SceneObject* object) {
    // Without this, selecting the same object again would go through the steps below for nothing.
    if (selected.Get() == object) return;
    // Selecting something else ends the edit of the field that was selected.
    if (InputField* field = focusedField.Get(); field && &field->Host() != object) field->DeactivateInputField();
    selected = Ref<SceneObject>(object);
}

void UiSystem::SetFocusedField(InputField* field) {
    InputField* previous = focusedField.Get();
    if (previous == field) return;
    // The new field is stored before the previous one is deactivated. Should that lead to
    // ClearFocusedField for the previous field, the comparison there fails and the new field keeps
    // its place.
    focusedField = Ref<InputField>(field);
    if (field) selected = Ref<SceneObject>(&field->Host());
    if (previous) previous->DeactivateInputField();
}

void UiSystem::ClearFocusedField(const InputField* field) {
    // Clears just the field named by the caller, so a late call from an old field can't end the
    // edit of a newer one.
    if (focusedField.Get() == field) focusedField.Reset();
}

// ---- Results ----

const UiFrameStats& UiSystem::LastFrame() const {
    // Gives callers a valid reference to empty figures before a painter exists, without creating
    // one.
    static const UiFrameStats nothingDrawn;
    return painter ? painter->Stats() : nothingDrawn;
}
// The font questions below create the painter if needed, so they can be asked without a window.
bool UiSystem::FontsLoaded() const { return Painter().FontsLoaded(); }
bool UiSystem::FontHasGlyph(char32_t c, bool bold) const { return Painter().HasGlyph(c, bold); }
Vector2 UiSystem::MeasureText(std::string_view text, float pixelSize, bool bold) const {
    return Painter().MeasureText(text, pixelSize, bold);
}
bool UiSystem::GraphicsAttached() const { return painter && painter->Attached(); }

}  // namespace Engine
