// An advertisement counting down on screen allocates nothing from frame to frame, also in the
// frames where the shown second changes and the countdown text is rewritten.
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"  // counts this program's allocations
#include "AdScreenTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace Engine;
using namespace AdScreenTest;

TEST(AdScreenAllocations, ACountdownInASteadyFrameAllocatesNothing) {
    Testing::TestRuntime t;
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Simulation());
    UiSystem& ui = t.runtime.AddSystem<UiSystem>(t.runtime);
    ASSERT_TRUE(ui.DrawHeadless);  // the draw lists are built too, as in a window
    AdScreen& screen = AdScreen::Attach(t.runtime);
    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads));
    ASSERT_TRUE(screen.IsPresented());
    // Past the close button's appearance, so every widget has been drawn once.
    t.Frames(150);
    const std::string before = screen.Countdown()->GetText();
    const float fillBefore = screen.ProgressBar()->FillAmount;

    ASSERT_TRUE(AllocationCounter::Works());
    AllocationCounter::Start();
    t.Frames(110);  // 2.5 s -> 4.33 s: the countdown goes from 3 to 1
    const size_t allocations = AllocationCounter::Stop();

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(before, "Награда через 3 с");
    EXPECT_EQ(screen.Countdown()->GetText(), "Награда через 1 с");
    EXPECT_GT(screen.ProgressBar()->FillAmount, fillBefore);
    EXPECT_GT(ui.LastFrame().Texts, 0);
}
