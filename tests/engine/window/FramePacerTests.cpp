// Frame pacing arithmetic: waits under a frame-rate cap and the capped frame times.
#include <gtest/gtest.h>

#include "engine/window/FramePacer.h"

using Engine::FramePacer;

TEST(FramePacer, ACapSpacesFramesAndKeepsItsCadenceWhenAFrameIsLate) {
    FramePacer pacer(30);
    EXPECT_DOUBLE_EQ(pacer.WaitBefore(10.0), 0.0);  // the first frame starts at once
    EXPECT_FLOAT_EQ(pacer.BeginFrame(10.0), 1.0f / 30.0f);
    EXPECT_NEAR(pacer.WaitBefore(10.01), 1.0 / 30.0 - 0.01, 1e-9);
    EXPECT_NEAR(pacer.BeginFrame(10.0 + 1.0 / 30.0), 1.0 / 30.0, 1e-6);
    // Started 5 ms late: the next frame is still due on the 30 Hz grid, not 5 ms later.
    EXPECT_NEAR(pacer.BeginFrame(10.0 + 2.0 / 30.0 + 0.005), 1.0 / 30.0 + 0.005, 1e-6);
    EXPECT_NEAR(pacer.WaitBefore(10.0 + 2.0 / 30.0 + 0.005), 1.0 / 30.0 - 0.005, 1e-6);
    // More than a frame lost: no rush of catch-up frames afterwards.
    pacer.BeginFrame(11.0);
    EXPECT_NEAR(pacer.WaitBefore(11.0), 1.0 / 30.0, 1e-9);
}

TEST(FramePacer, UncappedNeverWaitsAndFrameTimesAreCapped) {
    FramePacer pacer(0);
    EXPECT_FLOAT_EQ(pacer.BeginFrame(1.0), 1.0f / 60.0f);
    EXPECT_DOUBLE_EQ(pacer.WaitBefore(1.0), 0.0);
    EXPECT_NEAR(pacer.BeginFrame(1.004), 0.004, 1e-6);
    EXPECT_FLOAT_EQ(pacer.BeginFrame(3.0), FramePacer::MaxFrameSeconds);  // a two-second stall
    EXPECT_FLOAT_EQ(pacer.BeginFrame(2.0), 0.0f);                          // a clock going back
}

TEST(FramePacer, ChangingTheCapAppliesFromTheLastFrame) {
    FramePacer pacer(60);
    pacer.BeginFrame(5.0);
    pacer.SetTargetFrameRate(30);
    EXPECT_EQ(pacer.TargetFrameRate(), 30);
    EXPECT_NEAR(pacer.WaitBefore(5.0), 1.0 / 30.0, 1e-9);
    pacer.SetTargetFrameRate(-5);
    EXPECT_EQ(pacer.TargetFrameRate(), 0);
    EXPECT_DOUBLE_EQ(pacer.WaitBefore(5.0), 0.0);
}
