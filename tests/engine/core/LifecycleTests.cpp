// Order of handlers, first frames, deferred destruction, activation and execution order.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using namespace Engine;

namespace {

std::vector<std::string> journal;

// Writes every handler call into the journal as "<name>.<Handler>".
class Recorder : public Component {
public:
    std::string Tag() const { return Host().Name(); }
    void Awake() override { journal.push_back(Tag() + ".Awake"); }
    void OnEnable() override { journal.push_back(Tag() + ".OnEnable"); }
    void Start() override { journal.push_back(Tag() + ".Start"); }
    void Update() override { journal.push_back(Tag() + ".Update"); }
    void LateUpdate() override { journal.push_back(Tag() + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(Tag() + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(Tag() + ".OnDestroy"); }
};

class EarlyRecorder : public Recorder {
public:
    static constexpr int ExecutionOrder = -10;
};

// Creates another recorded object from its first-frame handler.
class Spawner : public Recorder {
public:
    void Start() override {
        Recorder::Start();
        GetRuntime().CreateObject("child").AddComponent<Recorder>();
    }
};

class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

class Counter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    Testing::TestRuntime t;
};

TEST_F(LifecycleTest, HandlersRunInFrameOrderAcrossObjectsMadeInDifferentPasses) {
    t.runtime.CreateObject("a").AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));

    // b is made between frames, c during a's per-frame pass of the next frame.
    t.runtime.CreateObject("b").AddComponent<Recorder>();
    journal.clear();
    struct MakeC : Component {
        bool done = false;
        void Update() override {
            if (!done) GetRuntime().CreateObject("c").AddComponent<Recorder>();
            done = true;
        }
    };
    t.runtime.CreateObject("maker").AddComponent<MakeC>();
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"b.Start", "a.Update", "b.Update", "c.Awake", "c.OnEnable",
                                                 "a.LateUpdate", "b.LateUpdate"}));
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                                                 "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentMadeByAFirstFrameHandlerStartsInTheSameFrame) {
    t.runtime.CreateObject("spawner").AddComponent<Spawner>();
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"spawner.Start", "child.Awake", "child.OnEnable", "child.Start",
                                                 "spawner.Update", "child.Update", "spawner.LateUpdate",
                                                 "child.LateUpdate"}));
}

TEST_F(LifecycleTest, ExecutionOrderWinsOverCreationOrder) {
    t.runtime.CreateObject("late").AddComponent<Recorder>();
    t.runtime.CreateObject("early").AddComponent<EarlyRecorder>();
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Start", "late.Start", "early.Update", "late.Update",
                                                 "early.LateUpdate", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DestructionHappensAtTheEndOfTheFrameAndEmptiesHandles) {
    SceneObject& victim = t.runtime.CreateObject("victim");
    victim.AddComponent<Recorder>();
    SceneObject& child = t.runtime.CreateObject("kid", &victim);
    Ref<SceneObject> objectRef(&victim);
    Ref<Recorder> componentRef(child.AddComponent<Recorder>());
    t.Frames(1);
    journal.clear();

    struct Killer : Component {
        Ref<SceneObject> target;
        bool sawAliveAfterDestroy = false;
        void Update() override {
            if (!target) return;
            GetRuntime().Destroy(*target);
            sawAliveAfterDestroy = static_cast<bool>(target);
        }
    };
    auto* killer = t.runtime.CreateObject("killer").AddComponent<Killer>();
    killer->target = objectRef;
    t.Frames(1);
    EXPECT_TRUE(killer->sawAliveAfterDestroy);
    // The victim still had its per-frame calls in that frame; teardown came after them.
    EXPECT_EQ(journal, (std::vector<std::string>{"victim.Update", "kid.Update", "victim.LateUpdate", "kid.LateUpdate",
                                                 "victim.OnDisable", "kid.OnDisable", "victim.OnDestroy",
                                                 "kid.OnDestroy"}));
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(t.runtime.Find("victim"), nullptr);
    journal.clear();
    t.Frames(1);
    EXPECT_TRUE(journal.empty());
}

// Counts every per-frame call, at two execution orders, so a stale entry left in a frame list
// shows as a call (or a crash under the sanitizers) and a lost one as a missing call.
class FrameCounter : public Component {
public:
    int updates = 0, lateUpdates = 0, fixedUpdates = 0;
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
    void FixedUpdate() override { ++fixedUpdates; }
};
class EarlyFrameCounter : public FrameCounter {
public:
    static constexpr int ExecutionOrder = -5;
};

// A crowd where a few scattered objects and components die in most frames (each found in the
// runtime's lists by itself) and newcomers take their memory, and, once, most of them die at once
// (one pass over everything): the survivors alone keep their calls, once a frame, and every
// search gives exactly them, in creation order. A dead entry left in a list would call the
// newcomer that took its place twice.
TEST_F(LifecycleTest, ScatteredDestructionsInACrowdLeaveExactlyTheSurvivorsListedInOrder) {
    struct Calls {
        int updates = 0, lateUpdates = 0, fixedUpdates = 0;
        static Calls Of(const FrameCounter& c) { return {c.updates, c.lateUpdates, c.fixedUpdates}; }
    };
    struct Member {
        Ref<SceneObject> object;
        Ref<FrameCounter> counter;  // on the object
        Ref<FrameCounter> child;    // on its child
        bool based = false;         // after its first frame: what it and the witness had then
        Calls own, ownChild, witness;
    };
    // Never destroyed: how many calls of each kind a survivor has had since.
    auto* witness = t.runtime.CreateObject("witness").AddComponent<FrameCounter>();
    std::vector<Member> crowd;
    int made = 0;
    auto make = [&] {
        const int i = made++;
        SceneObject& o = t.runtime.CreateObject(fmt::format("m{}", i));
        o.SetTag(i % 2 ? "Odd" : "Even");
        FrameCounter* counter = i % 3 ? o.AddComponent<FrameCounter>() : o.AddComponent<EarlyFrameCounter>();
        FrameCounter* child = t.runtime.CreateObject(fmt::format("c{}", i), &o).AddComponent<FrameCounter>();
        crowd.push_back({Ref<SceneObject>(&o), Ref<FrameCounter>(counter), Ref<FrameCounter>(child)});
    };
    for (int i = 0; i < 400; ++i) make();
    auto frame = [&](int count) {
        for (int i = 0; i < count; ++i) {
            t.Frames(1);
            for (auto& m : crowd)
                if (m.object && !m.based) {
                    m.based = true;
                    m.own = m.counter ? Calls::Of(*m.counter) : Calls{};
                    m.ownChild = Calls::Of(*m.child);
                    m.witness = Calls::Of(*witness);
                }
        }
    };
    auto expectListed = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<FrameCounter*> counters{witness};
        std::vector<SceneObject*> odd;
        size_t objects = 1;
        const Calls now = Calls::Of(*witness);
        for (auto& m : crowd) {
            if (!m.object) continue;
            objects += 2;
            if (m.counter) counters.push_back(m.counter.Get());
            counters.push_back(m.child.Get());
            if (m.object->CompareTag("Odd")) odd.push_back(m.object.Get());
            EXPECT_EQ(t.runtime.Find(m.object->Name()), m.object.Get());
            auto expectSince = [&](const FrameCounter* c, const Calls& base) {
                EXPECT_EQ(c->updates - base.updates, now.updates - m.witness.updates) << m.object->Name();
                EXPECT_EQ(c->lateUpdates - base.lateUpdates, now.lateUpdates - m.witness.lateUpdates) << m.object->Name();
                EXPECT_EQ(c->fixedUpdates - base.fixedUpdates, now.fixedUpdates - m.witness.fixedUpdates) << m.object->Name();
            };
            if (m.counter) expectSince(m.counter.Get(), m.own);
            expectSince(m.child.Get(), m.ownChild);
        }
        EXPECT_EQ(t.runtime.FindObjectsOfType<FrameCounter>(), counters);
        EXPECT_EQ(t.runtime.FindObjectsWithTag("Odd"), odd);
        EXPECT_EQ(t.runtime.LiveObjectCount(), objects);
        EXPECT_EQ(t.runtime.LiveComponentCount(), counters.size());
    };
    std::mt19937 random(20261225u);
    int died = 0;
    for (int f = 0; f < 60; ++f) {
        for (int n = static_cast<int>(random() % 4); n-- > 0;) {
            Member& m = crowd[random() % crowd.size()];
            if (!m.object) continue;
            ++died;
            if (random() % 3 == 0 && m.counter)
                t.runtime.Destroy(*m.counter);
            else
                t.runtime.Destroy(*m.object);
        }
        frame(1);
        for (int n = static_cast<int>(random() % 4); n-- > 0;) make();
        // Retagged, and copies of tagged objects: searches by tag follow.
        if (Member& m = crowd[random() % crowd.size()]; m.object && !m.object->IsDestroyed())
            m.object->SetTag(m.object->CompareTag("Odd") ? "Even" : "Odd");
        if (Member& m = crowd[random() % crowd.size()]; m.object && !m.object->IsDestroyed() && m.counter) {
            SceneObject& copy = t.runtime.Instantiate(*m.object);
            copy.SetName(fmt::format("copy{}", made++));
            const auto counters = copy.GetComponentsInChildren<FrameCounter>(true);
            ASSERT_EQ(counters.size(), 2u);
            crowd.push_back({Ref<SceneObject>(&copy), Ref<FrameCounter>(counters[0]), Ref<FrameCounter>(counters[1])});
        }
        frame(1);
        expectListed("a few at a time");
        if (HasFailure()) return;
    }
    EXPECT_GT(died, 40);
    for (size_t i = 0; i < crowd.size(); ++i)
        if (i % 4 != 3 && crowd[i].object) t.runtime.Destroy(*crowd[i].object);
    frame(1);
    expectListed("most at once");
    for (int i = 0; i < 100; ++i) make();
    frame(2);
    expectListed("after");
    EXPECT_GT(witness->fixedUpdates, 40);
}

TEST_F(LifecycleTest, DeactivationDisablesAtOnceAndActivationResumes) {
    SceneObject& parent = t.runtime.CreateObject("p");
    SceneObject& child = t.runtime.CreateObject("c", &parent);
    auto* counter = child.AddComponent<Counter>();
    t.Frames(2);
    EXPECT_EQ(counter->updates, 2);
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(counter->IsActiveAndEnabled());
    t.Frames(3);
    EXPECT_EQ(counter->updates, 2);
    parent.SetActive(true);
    t.Frames(1);
    EXPECT_EQ(counter->updates, 3);
    counter->SetEnabled(false);
    t.Frames(1);
    EXPECT_EQ(counter->updates, 3);
}

TEST_F(LifecycleTest, InactiveComponentStartsOnlyWhenFirstEnabled) {
    SceneObject& o = t.runtime.CreateObject("sleeper");
    o.SetActive(false);
    o.AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"sleeper.Awake"}));
    t.Frames(2);
    EXPECT_EQ(journal.size(), 1u);
    o.SetActive(true);
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"sleeper.Awake", "sleeper.OnEnable", "sleeper.Start",
                                                 "sleeper.Update", "sleeper.LateUpdate"}));
}

// Runs what a test gives it in its per-frame call, then records the call.
class Scripted : public Recorder {
public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
        Recorder::Update();
    }
};

TEST_F(LifecycleTest, ASleepingComponentIsSkippedAndWokenDuringAPassRunsOnlyIfItsTurnIsToCome) {
    // Creation order a, w, b, c; `early` runs before all of them.
    Recorder* a = t.runtime.CreateObject("a").AddComponent<Recorder>();
    Scripted* w = t.runtime.CreateObject("w").AddComponent<Scripted>();
    Recorder* b = t.runtime.CreateObject("b").AddComponent<Recorder>();
    t.runtime.CreateObject("c").AddComponent<Recorder>();
    EarlyRecorder* early = t.runtime.CreateObject("early").AddComponent<EarlyRecorder>();
    // Asleep before its first frame: it still starts, but takes no per-frame calls.
    b->SetUpdatesAsleep(true);
    early->SetUpdatesAsleep(true);
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Start", "a.Start", "w.Start", "b.Start", "c.Start",
                                                 "a.Update", "w.Update", "c.Update", "a.LateUpdate",
                                                 "w.LateUpdate", "c.LateUpdate"}));

    // Woken during w's call: b and c come after w and run in this pass; a and early have had
    // their turn (early in a bucket of its own); all are back for the late pass.
    a->SetUpdatesAsleep(true);
    w->onUpdate = [&] {
        a->SetUpdatesAsleep(false);
        b->SetUpdatesAsleep(false);
        early->SetUpdatesAsleep(false);
        w->onUpdate = nullptr;
    };
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"w.Update", "b.Update", "c.Update", "early.LateUpdate",
                                                 "a.LateUpdate", "w.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));

    // Falling asleep in its own call, or asleep and awake again, skips nobody and calls nobody
    // twice; putting an earlier one to sleep mid-pass does not skip the next one either.
    w->onUpdate = [&] {
        w->SetUpdatesAsleep(true);
        w->SetUpdatesAsleep(false);
        w->SetUpdatesAsleep(true);
        a->SetUpdatesAsleep(true);
    };
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Update", "a.Update", "w.Update", "b.Update", "c.Update",
                                                 "early.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
    EXPECT_TRUE(w->UpdatesAsleep());
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Update", "b.Update", "c.Update", "early.LateUpdate",
                                                 "b.LateUpdate", "c.LateUpdate"}));

    // Sleeping is not disabling: a sleeper that is switched off and on gets its OnDisable and
    // OnEnable, and when woken it is still in creation order.
    journal.clear();
    w->SetEnabled(false);
    w->SetEnabled(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"w.OnDisable", "w.OnEnable"}));
    w->onUpdate = nullptr;
    w->SetUpdatesAsleep(false);
    a->SetUpdatesAsleep(false);
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Update", "a.Update", "w.Update", "b.Update", "c.Update",
                                                 "early.LateUpdate", "a.LateUpdate", "w.LateUpdate",
                                                 "b.LateUpdate", "c.LateUpdate"}));
}

// Switched off and on during a pass, a component is called in that pass only if its turn is
// still to come, and never twice; one switched off before its turn is skipped; after any of
// it every component is back in creation order. (The passes hold only the components that are
// switched on: these are the cases where leaving and coming back must not show.)
TEST_F(LifecycleTest, SwitchedOffAndOnDuringAPassRunsOnlyIfItsTurnIsToComeAndStaysInOrder) {
    Recorder* a = t.runtime.CreateObject("a").AddComponent<Recorder>();
    Scripted* w = t.runtime.CreateObject("w").AddComponent<Scripted>();
    Recorder* b = t.runtime.CreateObject("b").AddComponent<Recorder>();
    SceneObject& c = t.runtime.CreateObject("c");
    c.AddComponent<Recorder>();
    t.Frames(1);
    const std::vector<std::string> everyone{"a.Update", "w.Update", "b.Update", "c.Update",
                                            "a.LateUpdate", "w.LateUpdate", "b.LateUpdate", "c.LateUpdate"};
    const struct {
        const char* what;
        std::function<void()> during;  // in w's Update
        std::vector<std::string> calls;  // of that frame's passes, handlers other than Update and LateUpdate left out
    } cases[] = {
        {"an earlier one off and on again: not called twice", [&] { a->SetEnabled(false); a->SetEnabled(true); },
         everyone},
        {"an earlier one off: its late call waits", [&] { a->SetEnabled(false); },
         {"a.Update", "w.Update", "b.Update", "c.Update", "w.LateUpdate", "b.LateUpdate", "c.LateUpdate"}},
        {"an earlier one on again: back for the late pass", [&] { a->SetEnabled(true); },
         {"w.Update", "b.Update", "c.Update", "a.LateUpdate", "w.LateUpdate", "b.LateUpdate", "c.LateUpdate"}},
        {"a later one off: skipped until on again", [&] { b->SetEnabled(false); },
         {"a.Update", "w.Update", "c.Update", "a.LateUpdate", "w.LateUpdate", "c.LateUpdate"}},
        {"a later one on again: runs in this pass", [&] { b->SetEnabled(true); }, everyone},
        {"itself off and on: not called again", [&] { w->SetEnabled(false); w->SetEnabled(true); }, everyone},
        {"a later object off and on", [&] { c.SetActive(false); c.SetActive(true); }, everyone},
        {"a later object off", [&] { c.SetActive(false); },
         {"a.Update", "w.Update", "b.Update", "a.LateUpdate", "w.LateUpdate", "b.LateUpdate"}},
        {"itself off: its late call waits", [&] { c.SetActive(true); w->SetEnabled(false); },
         {"a.Update", "w.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}},
    };
    for (const auto& k : cases) {
        if (!w->Enabled()) w->SetEnabled(true);
        w->onUpdate = [&] {
            w->onUpdate = nullptr;
            k.during();
        };
        journal.clear();
        t.Frames(1);
        std::erase_if(journal, [](const std::string& s) {
            return !s.ends_with(".Update") && !s.ends_with(".LateUpdate");
        });
        EXPECT_EQ(journal, k.calls) << k.what;
    }
    w->SetEnabled(true);
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, everyone) << "all back, in creation order";
}

TEST_F(LifecycleTest, AnExceptionInAHandlerIsLoggedAndTheFrameGoesOn) {
    Testing::LogCapture log;
    t.runtime.CreateObject("bad").AddComponent<Thrower>();
    auto* after = t.runtime.CreateObject("good").AddComponent<Counter>();
    t.Frames(2);
    EXPECT_EQ(after->updates, 2);
    EXPECT_EQ(log.Count("boom (in Thrower.Update on 'bad')"), 2u);
}

TEST_F(LifecycleTest, PauseAndQuitReachEveryComponent) {
    struct Listener : Component {
        std::vector<std::string> seen;
        void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    auto* a = t.runtime.CreateObject("a").AddComponent<Listener>();
    SceneObject& hidden = t.runtime.CreateObject("b");
    hidden.SetActive(false);
    auto* b = hidden.AddComponent<Listener>();
    t.runtime.NotifyPause(true);
    t.runtime.NotifyPause(false);
    t.runtime.Quit();
    EXPECT_TRUE(t.runtime.QuitRequested());
    for (auto* l : {a, b}) EXPECT_EQ(l->seen, (std::vector<std::string>{"pause", "resume", "quit"}));
}

TEST_F(LifecycleTest, SearchesSkipInactiveUnlessAskedAndFindByNameAndTag) {
    SceneObject& a = t.runtime.CreateObject("alpha");
    a.SetTag("Player");
    auto* ca = a.AddComponent<Counter>();
    SceneObject& b = t.runtime.CreateObject("beta");
    b.SetTag("Player");
    auto* cb = b.AddComponent<Counter>();
    SceneObject& nested = t.runtime.CreateObject("gamma", &b);
    b.SetActive(false);

    EXPECT_EQ(t.runtime.FindObjectOfType<Counter>(), ca);
    EXPECT_EQ(t.runtime.FindObjectsOfType<Counter>(), (std::vector<Counter*>{ca}));
    EXPECT_EQ(t.runtime.FindObjectsOfType<Counter>(true), (std::vector<Counter*>{ca, cb}));
    EXPECT_EQ(t.runtime.Find("alpha"), &a);
    EXPECT_EQ(t.runtime.Find("beta"), nullptr);
    EXPECT_EQ(t.runtime.FindWithTag("Player"), &a);
    EXPECT_EQ(t.runtime.FindObjectsWithTag("Player").size(), 1u);
    b.SetActive(true);
    EXPECT_EQ(t.runtime.Find("beta/gamma"), &nested);
    EXPECT_EQ(b.FindChild("gamma"), &nested);
    EXPECT_EQ(t.runtime.FindObjectsWithTag("Player").size(), 2u);
}

TEST_F(LifecycleTest, TransformComposesThroughParents) {
    SceneObject& parent = t.runtime.CreateObject("p");
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quaternion::Euler(0, 90, 0));
    SceneObject& child = t.runtime.CreateObject("c", &parent);
    child.SetLocalPosition({0, 0, 2});  // two units along the parent's forward
    const Vector3 p = child.Position();
    EXPECT_NEAR(p.x, 12, 1e-4);  // a quarter turn clockwise takes forward to +x
    EXPECT_NEAR(p.z, 0, 1e-4);
    parent.SetPosition({0, 5, 0});
    EXPECT_NEAR(child.Position().y, 5, 1e-4);
    child.SetParent(nullptr);  // keeps its world place
    EXPECT_NEAR(child.Position().x, 2, 1e-4);
    EXPECT_NEAR(child.Position().y, 5, 1e-4);
    EXPECT_EQ(child.Parent(), nullptr);
}

// An index of where objects stand trusts the runtime's count of watched moves: every change of a
// watching object's world position must count, read or not in between; its own turns need not.
TEST_F(LifecycleTest, AWatchingObjectCountsEveryChangeOfItsWorldPositionAndOnlyThose) {
    SceneObject& grand = t.runtime.CreateObject("grand");
    SceneObject& parent = t.runtime.CreateObject("parent", &grand);
    SceneObject& watched = t.runtime.CreateObject("watched", &parent);
    SceneObject& other = t.runtime.CreateObject("other");
    SceneObject& bystander = t.runtime.CreateObject("bystander");  // does not watch
    watched.SetWatchMoves(true);
    struct Case {
        const char* name;
        void (*change)(SceneObject& grand, SceneObject& parent, SceneObject& watched, SceneObject& other, SceneObject& bystander);
        bool read;    // the position read before the change (leaves it clean)
        bool counts;
    };
    const Case cases[] = {
        {"own move", [](auto&, auto&, SceneObject& w, auto&, auto&) { w.SetPosition({1, 0, 0}); }, true, true},
        {"own local move, unread", [](auto&, auto&, SceneObject& w, auto&, auto&) { w.SetLocalPosition({2, 0, 0}); }, false, true},
        {"own turn", [](auto&, auto&, SceneObject& w, auto&, auto&) { w.SetRotation(Quaternion::Euler(0, 30, 0)); }, true, false},
        {"own scaling", [](auto&, auto&, SceneObject& w, auto&, auto&) { w.SetLocalScale({2, 2, 2}); }, true, false},
        {"a move after its own unread turn", [](auto&, auto&, SceneObject& w, auto&, auto&) {
             w.Rotate({0, 10, 0});
             w.SetPosition({3, 0, 0});
         }, true, true},
        {"the parent's move", [](auto&, SceneObject& p, auto&, auto&, auto&) { p.SetPosition({0, 0, 4}); }, true, true},
        {"the grandparent's turn", [](SceneObject& g, auto&, auto&, auto&, auto&) { g.SetRotation(Quaternion::Euler(0, 90, 0)); }, true, true},
        {"the parent's move after its own unread turn", [](auto&, SceneObject& p, SceneObject& w, auto&, auto&) {
             w.Rotate({0, 10, 0});
             p.SetPosition({0, 0, 5});
         }, true, true},
        {"a new parent, the world place kept", [](auto&, auto&, SceneObject& w, SceneObject& o, auto&) { w.SetParent(&o); }, true, true},
        {"a move of a former parent", [](auto&, SceneObject& p, auto&, auto&, auto&) { p.SetPosition({9, 9, 9}); }, true, false},
        {"a bystander's move", [](auto&, auto&, auto&, auto&, SceneObject& b) { b.SetPosition({7, 0, 0}); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.read) (void)watched.Position();
        const uint64_t before = t.runtime.WatchedMoves();
        c.change(grand, parent, watched, other, bystander);
        EXPECT_EQ(t.runtime.WatchedMoves() != before, c.counts);
    }
    watched.SetWatchMoves(false);
    const uint64_t before = t.runtime.WatchedMoves();
    watched.SetPosition({0, 0, 0});
    EXPECT_EQ(t.runtime.WatchedMoves(), before) << "no longer watching";
}

// Caches of an object's world transform (the physics world's copy of each collider's pose) trust
// its transform version: any change of the world pose since a read must change it, whatever was
// read in between; reads and changes elsewhere must not.
TEST_F(LifecycleTest, TransformVersionChangesWithEveryChangeOfTheWorldPose) {
    SceneObject& grand = t.runtime.CreateObject("grand");
    SceneObject& parent = t.runtime.CreateObject("parent", &grand);
    SceneObject& child = t.runtime.CreateObject("child", &parent);
    SceneObject& other = t.runtime.CreateObject("other");
    struct Case {
        const char* name;
        void (*change)(SceneObject& grand, SceneObject& parent, SceneObject& child, SceneObject& other);
        bool changes;
    };
    const Case cases[] = {
        {"own move", [](auto&, auto&, SceneObject& c, auto&) { c.SetPosition({1, 0, 0}); }, true},
        {"own turn", [](auto&, auto&, SceneObject& c, auto&) { c.SetRotation(Quaternion::Euler(0, 30, 0)); }, true},
        {"own scaling", [](auto&, auto&, SceneObject& c, auto&) { c.SetLocalScale({2, 2, 2}); }, true},
        {"the grandparent's turn", [](SceneObject& g, auto&, auto&, auto&) { g.SetRotation(Quaternion::Euler(0, 90, 0)); }, true},
        {"the parent's scaling", [](auto&, SceneObject& p, auto&, auto&) { p.SetLocalScale({3, 3, 3}); }, true},
        {"two moves of the parent, the parent read between", [](auto&, SceneObject& p, auto&, auto&) {
             p.SetPosition({0, 0, 4});
             (void)p.Position();
             p.SetPosition({0, 0, 5});
         }, true},
        {"the grandparent's move after the parent's unread one", [](SceneObject& g, SceneObject& p, auto&, auto&) {
             p.SetPosition({0, 1, 5});
             g.SetPosition({2, 0, 0});
         }, true},
        {"a new parent", [](auto&, auto&, SceneObject& c, SceneObject& o) { c.SetParent(&o, false); }, true},
        {"a move of a former parent", [](auto&, SceneObject& p, auto&, auto&) { p.SetPosition({9, 9, 9}); }, false},
        {"reads only", [](SceneObject& g, SceneObject& p, SceneObject& c, auto&) {
             (void)g.Position();
             (void)p.Rotation();
             (void)c.LossyScale();
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)child.Position();
        const uint32_t before = child.TransformVersion();
        c.change(grand, parent, child, other);
        EXPECT_EQ(child.TransformVersion() != before, c.changes);
    }
}

}  // namespace

namespace {
TEST(QuaternionTest, FromToRotationTurnsOneDirectionOntoAnother) {
    struct Case {
        Vector3 from, to;
    };
    for (const Case c : {Case{{0, 0, 1}, {0, 1, 0}}, Case{{0, 0, 1}, {0, 0, -1}}, Case{{1, 0, 0}, {1, 0, 0}},
                         Case{{0, 0, 1}, {1, 0, 1}}}) {
        const Vector3 got = Quaternion::FromToRotation(c.from, c.to) * c.from.Normalized();
        const Vector3 want = c.to.Normalized();
        EXPECT_NEAR(got.x, want.x, 1e-5);
        EXPECT_NEAR(got.y, want.y, 1e-5);
        EXPECT_NEAR(got.z, want.z, 1e-5);
    }
    // Euler yaw turns forward clockwise seen from above: +90 degrees gives +x.
    const Vector3 right = Quaternion::Euler(0, 90, 0) * Vector3::Forward();
    EXPECT_NEAR(right.x, 1, 1e-5);
    EXPECT_NEAR(right.z, 0, 1e-5);
    const Vector3 e = Quaternion::Euler(10, 20, 30).EulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}
}  // namespace
