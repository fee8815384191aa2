// Small worlds built in code for the physics tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestSupport.h"

namespace PhysicsTesting {

using namespace Engine;

// Writes what its object hears: "enter <other>", "exit <other>", "hit <other>".
class Listener : public Component {
public:
    // Gives physics tests a world to build in and a component that records what its object hears.
    // A test derived from PhysicsTest places objects with the helpers, adds a Listener to those it
    // wants to follow, lets time pass with Steps and then reads the Listener's lists. Nothing is
    // simulated by the helpers themselves, so what they set up takes part from the next step on.
    std::vector<std::string> heard;
    // Gains an entry only with a "hit" line, so its indexes match those of heard only while no
    // trigger has been entered or left.
    std::vector<Collision> collisions;
    void OnTriggerEnter(Collider& other) override { heard.push_back("enter " + other.Host().Name()); }
    void OnTriggerExit(Collider& other) override { heard.push_back("exit " + other.Host().Name()); }
    void OnCollisionEnter(const Collision& c) override {
        heard.push_back("hit " + c.sceneObject->Name());
        collisions.push_back(c);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float Step = Time::DefaultFixedDeltaTime;

    // Must stay ahead of runtime and world, which are initialised from it in this order.
    Testing::TestRuntime t;
    Runtime& runtime = t.runtime;
    PhysicsWorld& world = runtime.AddSystem<PhysicsWorld>(runtime);

    // Frames of exactly one fixed step each.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) runtime.Frame(Step);
    }

    SceneObject& Object(const std::string& name, Vector3 position, int layer = 0) {
        SceneObject& o = runtime.CreateObject(name);
        o.SetPosition(position);
        o.SetLayer(layer);
        return o;
    }
    BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size, int layer = 0) {
        auto* box = Object(name, position, layer).AddComponent<BoxCollider>();
        box->SetSize(size);
        return *box;
    }
    // A dynamic sphere without gravity.
    Rigidbody& Ball(const std::string& name, Vector3 position, float radius, Vector3 velocity, int layer = 0,
                    CollisionDetectionMode mode = CollisionDetectionMode::Discrete) {
        SceneObject& o = Object(name, position, layer);
        o.AddComponent<SphereCollider>()->SetRadius(radius);
        auto* body = o.AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetCollisionDetectionMode(mode);
        body->SetVelocity(velocity);
        return *body;
    }
    // With its centre at 1 and a height of 2, the capsule's lowest point is at the given position.
    CharacterController& Mover(const std::string& name, Vector3 position, int layer = 0) {
        auto* mover = Object(name, position, layer).AddComponent<CharacterController>();
        mover->SetCenter({0, 1, 0});
        mover->SetRadius(0.5f);
        mover->SetHeight(2.0f);
        return *mover;
    }
};

}  // namespace PhysicsTesting
