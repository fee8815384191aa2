// Waiting routines: frames, scaled seconds, conditions, children, stopping with their owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using namespace Engine;

namespace {

// Runs coroutine routines on a test runtime and checks when they resume, when they stop and what
// stops them. The component's routines leave their trace in three shared fields: Mark stores the
// frame and time of a resume, and steps counts passes through a body. Tests start a routine on the
// component, advance the runtime by a number of frames and read those fields or the runtime's
// count of live routines. A fresh runtime and component are built for each test, so counts start
// from zero.
class Owner : public Component {
public:
    std::vector<uint64_t> resumedAtFrame;
    std::vector<double> resumedAtTime;
    int steps = 0;

    void Mark() {
        resumedAtFrame.push_back(GetRuntime().GetTime().FrameCount());
        resumedAtTime.push_back(GetRuntime().GetTime().TimeSinceStart());
    }
    Routine Seconds(float s, int times) {
        for (int i = 0; i < times; ++i) {
            co_await WaitForSeconds(s);
            Mark();
        }
    }
    Routine Frames(int times) {
        for (int i = 0; i < times; ++i) {
            co_await NextFrame();
            Mark();
        }
    }
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    Routine Child() {
        co_await WaitForSeconds(0.05f);
        Mark();
    }
    // Awaiting Child suspends this routine until the child has ended, so the child's Mark is
    // stored first and this one second.
    Routine Parent() {
        co_await Child();
        Mark();
    }
    Routine DeactivatesItself() {
        ++steps;
        Host().SetActive(false);
        co_await NextFrame();
        ++steps;  // never reached: the routine stopped with its object
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Testing::TestRuntime t;
    Owner* host = t.runtime.CreateObject("host").AddComponent<Owner>();
};

TEST_F(RoutineTest, WaitOfZeroSecondsResumesInTheNextFrame) {
    t.Frames(1);  // frame 1
    host->StartRoutine(host->Seconds(0.0f, 2));
    t.Frames(3);
    // Started after frame 1, the first zero wait ends in frame 2 and the second in frame 3, so a
    // zero wait still costs one frame.
    EXPECT_EQ(host->resumedAtFrame, (std::vector<uint64_t>{2, 3}));
}

TEST_F(RoutineTest, WaitsCountScaledTime) {
    // 1/60 s frames at half speed: 0.25 s of scaled time takes 30 frames.
    t.runtime.GetTime().SetTimeScale(0.5f);
    host->StartRoutine(host->Seconds(0.25f, 1));
    t.Frames(29);
    // 29 frames at half speed give 29/120 = 0.242 s, just short of 0.25 s.
    EXPECT_TRUE(host->resumedAtFrame.empty());
    t.Frames(1);
    ASSERT_EQ(host->resumedAtFrame.size(), 1u);
    EXPECT_NEAR(host->resumedAtTime[0], 0.25, 1e-6);
    // Time stopped: nothing resumes however many frames pass.
    t.runtime.GetTime().SetTimeScale(0.0f);
    host->StartRoutine(host->Seconds(0.01f, 1));
    t.Frames(100);
    EXPECT_EQ(host->resumedAtFrame.size(), 1u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAtOnce) {
    host->StartRoutine(host->Forever());
    t.Frames(3);
    const int before = host->steps;
    host->Host().SetActive(false);
    host->Host().SetActive(true);  // routines do not come back
    t.Frames(3);
    EXPECT_EQ(host->steps, before);
    EXPECT_EQ(t.runtime.Routines().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    host->StartRoutine(host->DeactivatesItself());
    t.Frames(2);
    EXPECT_EQ(host->steps, 1);
    EXPECT_FALSE(host->Host().ActiveSelf());
}

TEST_F(RoutineTest, DisablingOrDestroyingTheComponentStopsItsRoutines) {
    host->StartRoutine(host->Forever());
    t.Frames(1);
    host->SetEnabled(false);
    const int afterDisable = host->steps;
    t.Frames(2);
    EXPECT_EQ(host->steps, afterDisable);
    host->SetEnabled(true);
    // Disabling ended the first routine, so a new one is needed for Destroy to have something to
    // stop.
    host->StartRoutine(host->Forever());
    t.runtime.Destroy(*host);
    t.Frames(2);
    EXPECT_EQ(t.runtime.Routines().Count(), 0u);
}

TEST_F(RoutineTest, AParentWaitsForItsChildToFinish) {
    host->StartRoutine(host->Parent());
    t.Frames(10);
    ASSERT_EQ(host->resumedAtFrame.size(), 2u);
    EXPECT_LE(host->resumedAtFrame[0], host->resumedAtFrame[1]);
    EXPECT_GE(host->resumedAtTime[0], 0.05 - 1e-9);
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrame) {
    bool open = true;
    int after = 0;
    // The coroutine reads its captures through the lambda object, so gate and the captured locals
    // must outlive the routine.
    auto gate = [&]() -> Routine {
        co_await WaitUntil([&] { return open; });
        ++after;
    };
    t.Frames(1);
    host->StartRoutine(gate());
    EXPECT_EQ(after, 0);  // even an open gate is only looked at in the next frame
    t.Frames(1);
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, CallAfterAndStopRoutine) {
    int calls = 0;
    host->CallAfter(0.1f, [&] { ++calls; });
    // Adding 100 makes a cancelled call that still ran show up: calls would be 101 instead of 1.
    const RoutineHandle cancelled = host->CallAfter(0.1f, [&] { calls += 100; });
    host->StopRoutine(cancelled);
    // Five frames are 0.083 s; six would land right on 0.1 s, where rounding decides, so the test
    // goes on to seven.
    t.Frames(5);
    EXPECT_EQ(calls, 0);
    t.Frames(2);  // 7 frames of 1/60 s = 0.117 s
    EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, AnInactiveComponentCannotStartRoutines) {
    host->Host().SetActive(false);
    EXPECT_FALSE(host->StartRoutine(host->Forever()));
    // Forever counts a step before its first wait, so zero means its body never began.
    EXPECT_EQ(host->steps, 0);
}

}  // namespace
