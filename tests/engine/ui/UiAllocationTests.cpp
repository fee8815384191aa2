// Drawing a steady frame of a hundred widgets allocates nothing: the layout reuses its nodes and
// ImGui (whose heap goes through operator new) reuses its draw lists once they have grown.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "UiTestSupport.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"

namespace {
// Count of heap requests made while counting is on. The replaced operator new adds to it from
// whichever thread asks, hence the atomic; constant initialization makes it usable by allocations
// that run before main.
std::atomic<long> allocations{0};
// Gate for the counter. It is on just around the measured calls, so building widgets, animating
// them and gtest's own strings stay out of the count.
std::atomic<bool> counting{false};
}  // namespace

// Out of line, so the compiler does not pair an inlined free() with its own idea of new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    // Relaxed order is enough: the number is a plain tally and publishes no other data.
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, which does the counting, so an array counts once.
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
// Each delete form frees with std::free because each new form gets its memory from std::malloc;
// replacing one side alone would mismatch the heaps.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Counts for itself and hands malloc's null back to the caller instead of throwing.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace Engine;
using namespace UiTest;

namespace {

// Build must run before Animate, which dereferences the four pointers without a check. They point
// at components of objects in the runtime and own nothing.
class UiAllocationTest : public UiFixture {
protected:
    Slider* slider = nullptr;
    Image* cooldown = nullptr;
    Text* counter = nullptr;
    Joystick* stick = nullptr;

    // A match screen's worth of widgets: 100 objects in all.
    void Build() {
        // Running tally, raised by hand for each object created. The row loop fills up to it and
        // the final assertion checks it.
        int widgets = 1;  // the canvas
        auto add = [&](SceneObject& parent, float x, float y, float w, float h) -> SceneObject& {
            ++widgets;
            return Panel("W", parent, x, y, w, h);
        };
        // Two objects per pass, button and label: the tally goes from 1 to 21.
        for (int i = 0; i < 10; ++i) {
            Button& b = MakeButton("Button", canvasObject, 20.0f + 120.0f * i, 20, 110, 50);
            ++widgets;
            b.Host().GetComponent<Image>()->CornerRadius = 8;
            SceneObject& label = t.runtime.CreateObject("Label", &b.Host());
            ++widgets;
            label.AddComponent<RectTransform>()->Stretch();
            auto* text = label.AddComponent<Text>();
            text->SetText(i % 2 ? "Играть" : "Shop");
            text->Alignment = TextAnchor::MiddleCenter;
        }
        SceneObject& bar = add(canvasObject, 440, 100, 400, 20);
        slider = bar.AddComponent<Slider>();
        SceneObject& fill = add(bar, 0, 0, 400, 20);
        slider->FillRect = Ref<RectTransform>(fill.GetComponent<RectTransform>());
        // Animate sets 0 to 249, so each value stays inside this range.
        slider->SetMaxValue(250);

        SceneObject& fire = add(canvasObject, 1100, 540, 150, 150);
        fire.GetComponent<Image>()->Icon = "Crosshair";
        cooldown = add(fire, 0, 0, 150, 150).GetComponent<Image>();
        cooldown->Type = ImageType::Filled;
        cooldown->Method = FillMethod::Radial360;

        SceneObject& stickObject = add(canvasObject, 50, 420, 250, 250);
        stick = stickObject.AddComponent<Joystick>();
        SceneObject& handle = add(stickObject, 85, 85, 80, 80);
        handle.GetComponent<Image>()->Icon = "Circle";
        stick->Handle = Ref<RectTransform>(handle.GetComponent<RectTransform>());

        SceneObject& list = add(canvasObject, 400, 200, 480, 300);
        list.AddComponent<RectMask>();
        auto* group = list.AddComponent<LayoutGroup>();
        group->Spacing = 4;
        // 28 objects exist here, so 71 rows bring the tally to 99 and leave one place for the
        // counter text. Rows whose tally is a multiple of 3 get an icon: 30, 33 and so on to 99,
        // 24 in all.
        while (widgets < 99) {
            SceneObject& row = add(list, 0, 0, 480, 30);
            if (widgets % 3 == 0) row.GetComponent<Image>()->Icon = "Star";
        }
        SceneObject& label = t.runtime.CreateObject("Counter", &canvasObject);
        ++widgets;
        PlaceTopLeft(label, 20, 680, 300, 30);
        counter = label.AddComponent<Text>();
        counter->SetText("0");
        ASSERT_EQ(widgets, 100);
    }

    // Changes the screen the way a running match does between frames.
    void Animate(int frame) {
        slider->SetValue(static_cast<float>(frame % 250));
        // Runs from 0 to 59/60 and wraps; frame 30 gives 0.5.
        cooldown->FillAmount = static_cast<float>(frame % 60) / 60.0f;
        stick->SetExternalInput({static_cast<float>(frame % 7) / 7.0f, 0.5f});
        // The modulo keeps the text to three digits for the frame numbers used here, well within
        // the buffer.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d", frame % 1000);
        counter->SetText(buffer);
    }
};

TEST_F(UiAllocationTest, DrawingAHundredWidgetsAllocatesNothingInSteadyState) {
    Build();
    // The first frame grows the node list and the draw lists: the count does see allocations.
    Animate(0);
    allocations = 0;
    counting = true;
    ui.Draw();
    counting = false;
    // Proves the replaced operator is really in use; without it, a zero further down would prove
    // nothing.
    EXPECT_GT(allocations.load(), 0);
    // Nine uncounted frames let the buffers reach their lasting size.
    for (int frame = 1; frame < 10; ++frame) {
        Animate(frame);
        ui.Draw();
    }
    // A Draw that skipped the widgets or the text would also allocate nothing, so both are checked
    // first.
    ASSERT_EQ(ui.LastFrame().Widgets, 100);
    ASSERT_GT(ui.LastFrame().Glyphs, 0);

    long drawn = 0;
    // Frames 10 to 69 take the cooldown through each of its 60 fill levels once.
    for (int frame = 10; frame < 70; ++frame) {
        Animate(frame);
        // Animate has already run with counting off, so what its setters allocate is not charged
        // to Draw.
        allocations = 0;
        counting = true;
        ui.Draw();
        counting = false;
        drawn += allocations;
    }
    EXPECT_EQ(drawn, 0) << "allocations while drawing 60 frames";

    // Pointer events on the same screen do not allocate either once the pointer is known.
    ui.PointerDown(0, {200, 560});
    // This uncounted press and release makes pointer 0 known; the point lies inside the stick's
    // 250-unit square at (50, 420).
    ui.PointerUp(0, {200, 560});
    allocations = 0;
    counting = true;
    for (int i = 0; i < 10; ++i) {
        ui.PointerDown(0, {200, 560});
        ui.PointerMove(0, {230, 540});
        ui.PointerUp(0, {230, 540});
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0) << "allocations while pressing and dragging the stick";
}

TEST_F(UiAllocationTest, DeviceEventsAllocateNothingOnceEachKeyIsKnown) {
    Build();
    auto& input = t.runtime.AddSystem<InputSystem>(t.runtime);
    input.LoadBindings(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "ProjectSettings" / "Input.json");
    auto named = [](InputEventType type, const char* name) {
        InputEvent e;
        e.type = type;
        std::strncpy(e.name, name, sizeof e.name - 1);
        return e;
    };
    auto mouse = [](InputEventType type, float x, float y) {
        InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        return e;
    };
    // The array below copies this event by value. Later changes to axis.value therefore don't
    // reach that copy, and play sends the changed event separately.
    InputEvent axis;
    axis.type = InputEventType::GamepadAxis;
    axis.axis = GamepadAxis::LeftX;
    // Each press has its release in the list, so a pass leaves no key or button down for the next.
    const InputEvent events[] = {
        named(InputEventType::KeyDown, "W"),         named(InputEventType::KeyDown, "Left"),
        mouse(InputEventType::MouseMove, 200, 560),  mouse(InputEventType::MouseButtonDown, 200, 560),
        mouse(InputEventType::MouseMove, 240, 520),  mouse(InputEventType::MouseButtonUp, 240, 520),
        named(InputEventType::KeyUp, "W"),           named(InputEventType::KeyUp, "Left"),
        named(InputEventType::GamepadButtonDown, "a"), named(InputEventType::GamepadButtonUp, "a"),
        axis,
    };
    // One frame of input: the 11 listed events, then the stick axis at a changing value, 0.7 for
    // frame 7. The queries come before EndFrame so they belong to the same frame as the events.
    auto play = [&](int frame) {
        for (const InputEvent& e : events) input.HandleEvent(e);
        axis.value = static_cast<float>(frame % 10) / 10.0f;
        input.HandleEvent(axis);
        (void)input.GetAxis2D("Move");
        (void)input.GetButtonDown("Fire");
        input.EndFrame();
    };
    // Frame 0 goes uncounted, so each key, button and axis has been seen once before the 29
    // measured frames.
    play(0);
    allocations = 0;
    counting = true;
    for (int frame = 1; frame < 30; ++frame) play(frame);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
