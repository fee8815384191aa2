// The event hub: order, removal by target and method, snapshots, nesting, destroyed listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DailyQuests/MakeFragsQuest.h"
#include "Events/EventManager.h"
#include "support/TestSupport.h"

using namespace Development;
using Events::EventManager;

namespace {

// Listeners append here as they run, so the order of the entries is the order of the calls, across
// objects and events.
std::vector<std::string> calls;

// A plain listener object.
struct Ear {
    std::string name;
    void Heard(bool on) { calls.push_back(name + (on ? ":on" : ":off")); }
    void Other(bool) { calls.push_back(name + ":other"); }
};

// A component that subscribes on creation and never unsubscribes.
class Forgetful : public Engine::Component {
public:
    // Nothing takes this subscription back, so the hub itself has to drop a listener whose
    // component is destroyed.
    void Awake() override { EventManager::OnSoundSettingsChanged.AddListener({this, &Forgetful::Heard}); }
    void Heard(bool) { calls.push_back("forgetful"); }
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // The hub outlives each test; leave it as we found it.
    void TearDown() override {
        // The ears die with the fixture while the hub lives on, so a leftover entry would point at
        // a dead object. One removal per method is enough, since it takes out duplicates as well.
        for (Ear* e : {&a, &b, &c}) {
            EventManager::OnSoundSettingsChanged.RemoveListener({e, &Ear::Heard});
            EventManager::OnSoundSettingsChanged.RemoveListener({e, &Ear::Other});
        }
    }
    Ear a{"a"}, b{"b"}, c{"c"};
    Events::SoundSettingsEvent& event = EventManager::OnSoundSettingsChanged;
};

TEST_F(EventManagerTest, ListenersRunInSubscriptionOrderAndDuplicatesRunTwice) {
    event.AddListener({&b, &Ear::Heard});
    event.AddListener({&a, &Ear::Heard});
    event.AddListener({&b, &Ear::Heard});
    event.Invoke(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:on", "a:on", "b:on"}));
}

TEST_F(EventManagerTest, RemovalMatchesTargetAndMethodWithAFreshCallback) {
    event.AddListener({&a, &Ear::Heard});
    event.AddListener({&a, &Ear::Other});
    event.AddListener({&b, &Ear::Heard});
    event.AddListener({&a, &Ear::Heard});
    // Takes out both of a's Heard entries, the first and the last added, and leaves a's Other and
    // b's Heard in their order.
    event.RemoveListener({&a, &Ear::Heard});  // a new callback object, same target and method
    event.RemoveListener({&c, &Ear::Heard});  // never added: nothing happens
    event.Invoke(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:other", "b:off"}));
}

TEST_F(EventManagerTest, ClosuresAreOnlyTheSameAsThemselves) {
    int hits = 0;
    Events::SoundSettingsEvent::Callback closure([&](bool) { ++hits; });
    event.AddListener(closure);
    // Same text and same capture, yet a separate closure with no target and method to compare, so
    // nothing is removed and hits still goes to 1.
    event.RemoveListener(Events::SoundSettingsEvent::Callback([&](bool) { ++hits; }));
    event.Invoke(true);
    EXPECT_EQ(hits, 1);
    event.RemoveListener(closure);
    event.Invoke(true);
    EXPECT_EQ(hits, 1);
}

TEST_F(EventManagerTest, AnInvocationCallsTheListAsItWasWhenItBegan) {
    // a removes b and adds c during the call: b still runs this time, c does not.
    struct Meddler {
        Ear* b;
        Ear* c;
        Events::SoundSettingsEvent* event;
        void Heard(bool) {
            calls.push_back("meddler");
            // Invoke works through the list as it stood at the start, so a listener may change it
            // from inside; the change shows in the next call.
            event->RemoveListener({b, &Ear::Heard});
            event->AddListener({c, &Ear::Heard});
        }
    } meddler{&b, &c, &event};
    event.AddListener({&meddler, &Meddler::Heard});
    event.AddListener({&b, &Ear::Heard});
    event.Invoke(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"meddler", "b:on"}));
    calls.clear();
    // Has to go before the second call, or it would subscribe c again. TearDown knows only the
    // ears, so this local would also stay in the hub.
    event.RemoveListener({&meddler, &Meddler::Heard});
    event.Invoke(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c:on"}));
}

TEST_F(EventManagerTest, NestedEventsRunToCompletionInsideTheOuterListener) {
    auto& outer = EventManager::OnLoadScene;
    Events::LoadSceneEvent::Callback relay([](const std::string& scene) {
        calls.push_back("load " + scene);
        EventManager::OnSoundSettingsChanged.Invoke(true);
        calls.push_back("after");
    });
    outer.AddListener(relay);
    event.AddListener({&a, &Ear::Heard});
    outer.Invoke("DM_Canyon");
    // TearDown covers the sound event alone, so a listener on another event is removed by the test
    // itself.
    outer.RemoveListener(relay);
    EXPECT_EQ(calls, (std::vector<std::string>{"load DM_Canyon", "a:on", "after"}));
}

TEST_F(EventManagerTest, AComponentDestroyedWithItsSceneIsNotCalledInTheNextMatch) {
    {
        Testing::TestRuntime match;
        match.runtime.CreateObject("listener").AddComponent<Forgetful>();
        match.Frames(1);
        event.Invoke(true);
        EXPECT_EQ(calls, (std::vector<std::string>{"forgetful"}));
        calls.clear();
        match.runtime.Destroy(*match.runtime.Find("listener"));
        event.Invoke(true);  // still there until the end of the frame
        EXPECT_EQ(calls, (std::vector<std::string>{"forgetful"}));
        calls.clear();
        // Carries out the destruction asked for above. The block then ends the whole runtime, and
        // the hub goes on without it.
        match.Frames(1);
    }
    event.AddListener({&a, &Ear::Heard});
    event.Invoke(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:off"}));
    // A count of one means the component's entry was taken out and not just skipped, and that no
    // earlier test left one behind.
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST_F(EventManagerTest, CompletingADailyQuestLogsItsNameOnce) {
    Testing::LogCapture log;
    DailyQuests::MakeFragsQuest quest;
    quest.Name = "MakeFrags";
    quest.TargetValue = 2;
    quest.IncreaseCurrentValue(1);
    EXPECT_FALSE(log.Contains("Daily quest completed"));
    // 1 + 5 would make 6, but the value stops at the target of 2. The log line belongs to the step
    // that reaches it.
    quest.IncreaseCurrentValue(5);
    quest.IncreaseCurrentValue(1);  // already complete: nothing more
    EXPECT_FLOAT_EQ(quest.CurrentValue, 2);
    EXPECT_EQ(log.Count("Daily quest completed MakeFrags"), 1u);
}

}  // namespace
