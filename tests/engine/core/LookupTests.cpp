// Component lookups by type (on an object, in its tree, in the whole scene) give what a
// dynamic_cast over the components in their order gives, across base classes, interfaces on
// either side of the component base, virtual and ambiguous bases, inactive objects, destroyed
// components and clones.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

struct IFirst {
    virtual ~IFirst() = default;
    int first = 1;
};
struct ISecond {
    virtual ~ISecond() = default;
    int second = 2;
};
struct IShared {
    virtual ~IShared() = default;
    int shared = 3;
};
struct ITwice {
    virtual ~ITwice() = default;
};
struct TwiceLeft : ITwice {};
struct TwiceRight : ITwice {};

class Base : public Component {
public:
    int base = 4;
};
// Interface after the component base.
class Plain : public Base, public IFirst {};
// Interface before it: the interface lies below the component in memory.
class Flipped : public ISecond, public Base {};
class Deeper : public Flipped, public IFirst {};
class Both : public Component, public IFirst, public ISecond {};
// A virtual base reached on two paths.
class Shared : public Component, public virtual IShared {};
class SharedMore : public Shared, public virtual IShared, public ISecond {};
// ITwice twice, not virtually: a cast to it is ambiguous and gives null.
class Ambiguous : public Base, public TwiceLeft, public TwiceRight {};

// Every lookup of T on `object` and in the scene against dynamic_cast over `expected` (the
// live components in their registration order).
template <class T>
void ExpectSceneLookups(Runtime& runtime, const std::vector<Ref<Component>>& order, const char* name) {
    SCOPED_TRACE(name);
    for (const bool inactive : {false, true}) {
        std::vector<T*> expected;
        for (const auto& ref : order) {
            Component* c = ref.Get();
            if (!c || c->IsDestroyed() || (!inactive && !c->Host().ActiveInHierarchy())) continue;
            if (T* t = dynamic_cast<T*>(c)) expected.push_back(t);
        }
        EXPECT_EQ(runtime.FindObjectsOfType<T>(inactive), expected);
        std::vector<T*> reused{nullptr};
        runtime.FindObjectsOfType<T>(reused, inactive);
        EXPECT_EQ(reused, expected);
        EXPECT_EQ(runtime.FindObjectOfType<T>(inactive), expected.empty() ? nullptr : expected.front());
    }
}

template <class T>
void ExpectObjectLookups(const SceneObject& object, const char* name) {
    SCOPED_TRACE(name);
    std::vector<T*> own;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (c->IsDestroyed()) continue;
        if (T* t = dynamic_cast<T*>(c)) own.push_back(t);
    }
    EXPECT_EQ(object.GetComponents<T>(), own);
    EXPECT_EQ(object.GetComponent<T>(), own.empty() ? nullptr : own.front());
    for (const bool inactive : {false, true}) {
        std::vector<T*> tree;
        const_cast<SceneObject&>(object).ForEachInTree([&](SceneObject& o) {
            if (!inactive && !o.ActiveInHierarchy()) return;
            for (size_t i = 0; i < o.ComponentCount(); ++i)
                if (Component* c = o.ComponentAt(i); !c->IsDestroyed())
                    if (T* t = dynamic_cast<T*>(c)) tree.push_back(t);
        });
        EXPECT_EQ(object.GetComponentsInChildren<T>(inactive), tree);
        EXPECT_EQ(object.GetComponentInChildren<T>(inactive), tree.empty() ? nullptr : tree.front());
    }
    T* above = nullptr;
    for (const SceneObject* o = &object; o && !above; o = o->Parent())
        for (size_t i = 0; i < o->ComponentCount() && !above; ++i)
            if (Component* c = o->ComponentAt(i); !c->IsDestroyed()) above = dynamic_cast<T*>(c);
    EXPECT_EQ(object.GetComponentInParent<T>(), above);
}

void ExpectAll(Runtime& runtime, const std::vector<Ref<Component>>& order) {
    ExpectSceneLookups<Component>(runtime, order, "Component");
    ExpectSceneLookups<Base>(runtime, order, "Base");
    ExpectSceneLookups<Plain>(runtime, order, "Plain");
    ExpectSceneLookups<Flipped>(runtime, order, "Flipped");
    ExpectSceneLookups<Deeper>(runtime, order, "Deeper");
    ExpectSceneLookups<IFirst>(runtime, order, "IFirst");
    ExpectSceneLookups<const ISecond>(runtime, order, "const ISecond");
    ExpectSceneLookups<IShared>(runtime, order, "IShared");
    ExpectSceneLookups<ITwice>(runtime, order, "ITwice");
    ExpectSceneLookups<Ambiguous>(runtime, order, "Ambiguous");
}

void ExpectAll(const SceneObject& object) {
    ExpectObjectLookups<Base>(object, "Base");
    ExpectObjectLookups<Deeper>(object, "Deeper");
    ExpectObjectLookups<IFirst>(object, "IFirst");
    ExpectObjectLookups<ISecond>(object, "ISecond");
    ExpectObjectLookups<IShared>(object, "IShared");
    ExpectObjectLookups<ITwice>(object, "ITwice");
}

TEST(LookupTest, InterfacesOnEitherSideOfTheComponentGiveTheSubobjectInCreationOrder) {
    Testing::TestRuntime t;
    // The same classes sought again and again: the second lookup reads what the first learnt.
    for (int round = 0; round < 2; ++round) {
        SceneObject& a = t.runtime.CreateObject("a");
        auto* deeper = a.AddComponent<Deeper>();
        auto* both = a.AddComponent<Both>();
        SceneObject& b = t.runtime.CreateObject("b");
        auto* more = b.AddComponent<SharedMore>();
        auto* plain = b.AddComponent<Plain>();

        EXPECT_EQ(a.GetComponent<ISecond>(), static_cast<ISecond*>(deeper));
        EXPECT_EQ(a.GetComponent<IFirst>(), static_cast<IFirst*>(deeper));
        EXPECT_EQ(a.GetComponents<ISecond>(), (std::vector<ISecond*>{deeper, both}));
        EXPECT_EQ(a.GetComponent<ISecond>()->second, 2);
        EXPECT_EQ(b.GetComponent<IShared>(), static_cast<IShared*>(more));
        EXPECT_EQ(b.GetComponent<IShared>()->shared, 3);
        EXPECT_EQ(b.GetComponent<ITwice>(), nullptr);
        // Across objects and types, in the order they were made.
        EXPECT_EQ(t.runtime.FindObjectsOfType<IFirst>(),
                  (std::vector<IFirst*>{deeper, both, plain}));
        EXPECT_EQ(t.runtime.FindObjectsOfType<ISecond>(),
                  (std::vector<ISecond*>{deeper, both, more}));
        EXPECT_EQ(t.runtime.FindObjectOfType<ISecond>(), static_cast<ISecond*>(deeper));

        t.runtime.Destroy(*deeper);
        EXPECT_EQ(t.runtime.FindObjectOfType<ISecond>(), static_cast<ISecond*>(both));
        t.Frames(1);
        EXPECT_EQ(t.runtime.FindObjectsOfType<IFirst>(), (std::vector<IFirst*>{both, plain}));
        a.SetActive(false);
        EXPECT_EQ(t.runtime.FindObjectOfType<ISecond>(), static_cast<ISecond*>(more));
        EXPECT_EQ(t.runtime.FindObjectOfType<ISecond>(true), static_cast<ISecond*>(both));
        t.runtime.Destroy(a);
        t.runtime.Destroy(b);
        t.Frames(1);
        EXPECT_EQ(t.runtime.FindObjectOfType<IFirst>(true), nullptr);
    }
}

// A class only ever looked up as its interface after its last component went: the search
// cannot tell its kind then, and must still find the next one made.
struct ILate {
    virtual ~ILate() = default;
};
class Late : public Component, public ILate {};

TEST(LookupTest, ATypeMetWithNoLiveComponentIsFoundOnceOneIsMade) {
    Testing::TestRuntime t;
    SceneObject& first = t.runtime.CreateObject("first");
    first.AddComponent<Late>();
    t.runtime.Destroy(first);
    t.Frames(1);
    EXPECT_EQ(t.runtime.FindObjectOfType<ILate>(), nullptr);
    EXPECT_TRUE(t.runtime.FindObjectsOfType<ILate>().empty());
    auto* late = t.runtime.CreateObject("second").AddComponent<Late>();
    EXPECT_EQ(t.runtime.FindObjectOfType<ILate>(), static_cast<ILate*>(late));
    EXPECT_EQ(t.runtime.FindObjectsOfType<ILate>(), (std::vector<ILate*>{late}));
}

// Random additions, clones, deactivations and destructions; after each step every lookup is
// checked against dynamic_cast over the components in the order the runtime listed them.
TEST(LookupTest, RandomEditsKeepEveryLookupEqualToCastingInOrder) {
    Testing::TestRuntime t;
    std::mt19937 random(20261225u);
    std::vector<Ref<Component>> order;
    std::vector<Ref<SceneObject>> objects;
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto liveObject = [&]() -> SceneObject* {
        for (int tries = 0; tries < 8 && !objects.empty(); ++tries)
            if (SceneObject* o = objects[pick(objects.size())].Get(); o && !o->IsDestroyed()) return o;
        return nullptr;
    };
    auto add = [&](SceneObject& o) {
        Component* c = nullptr;
        switch (pick(8)) {
            case 0: c = o.AddComponent<Plain>(); break;
            case 1: c = o.AddComponent<Flipped>(); break;
            case 2: c = o.AddComponent<Deeper>(); break;
            case 3: c = o.AddComponent<Both>(); break;
            case 4: c = o.AddComponent<Shared>(); break;
            case 5: c = o.AddComponent<SharedMore>(); break;
            case 6: c = o.AddComponent<Ambiguous>(); break;
            default: c = o.AddComponent<Base>(); break;
        }
        order.emplace_back(c);
    };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(fmt::format("step {}", step));
        switch (pick(10)) {
            case 0:
            case 1:
            case 2: {  // a new object, at the root or under another
                SceneObject* parent = pick(2) ? liveObject() : nullptr;
                SceneObject& o = t.runtime.CreateObject(fmt::format("o{}", step), parent);
                objects.emplace_back(&o);
                for (size_t n = pick(3); n-- > 0;) add(o);
                break;
            }
            case 3:
                if (SceneObject* o = liveObject()) add(*o);
                break;
            case 4:  // a clone lists its tree's components in tree order
                if (SceneObject* o = liveObject()) {
                    SceneObject& clone = t.runtime.Instantiate(*o);
                    clone.ForEachInTree([&](SceneObject& part) {
                        objects.emplace_back(&part);
                        for (size_t i = 0; i < part.ComponentCount(); ++i) order.emplace_back(part.ComponentAt(i));
                    });
                }
                break;
            case 5:
                if (SceneObject* o = liveObject()) o->SetActive(!o->ActiveSelf());
                break;
            case 6:
                if (SceneObject* o = liveObject(); o && o->ComponentCount() > 0)
                    t.runtime.Destroy(*o->ComponentAt(pick(o->ComponentCount())));
                break;
            case 7:
                if (SceneObject* o = liveObject()) t.runtime.Destroy(*o);
                break;
            default:
                t.Frames(1);
                break;
        }
        ExpectAll(t.runtime, order);
        if (SceneObject* o = liveObject()) ExpectAll(*o);
        if (HasFailure()) break;
    }
    EXPECT_GT(t.runtime.LiveComponentCount(), 0u);
}

}  // namespace
