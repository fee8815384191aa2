#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Animator;
class MeshRenderer;
}
namespace Development::Room {
class RoomManager;
}

// A simpler grass of its own, independent of hiding: it turns half see-through while the player
// stands within 2 of it and sways when anything enters its trigger. Its name in data files is
// "SimpleGrass" (the arena's grass is Development::Environment::Grass).
class Grass : public Engine::Component {
public:
    static constexpr const char* ComponentName = "SimpleGrass";
    static constexpr float NearDistance = 2.0f;
    static constexpr float NearTransparency = 0.5f;
    static constexpr float FadePerSecond = 2.0f;

    Engine::Ref<Engine::MeshRenderer> rend;
    float transp = 1;
    Engine::Ref<Engine::SceneObject> target;  // the player; found when first needed

    void VisitFields(Engine::FieldVisitor& v) override { v("rend", rend); }
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Development::Room::RoomManager> roomManager;
};
