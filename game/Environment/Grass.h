#pragma once
#include <vector>

#include "engine/core/SceneObject.h"

namespace Engine {
class ClipPlayer;
}
namespace Development::Character {
class Character;
}
namespace Development::Interface {
class IDamageable;
}
namespace Development::Room {
class RoomManager;
}

namespace Development::Environment {

class GrassField;
class Transparency;

// One tuft of tall grass. It sways when a visible character walks in, remembers who stands in
// it, and turns see-through around the player: all tufts near the player while it walks in the
// open, only the nearby tufts of its own patch while it hides, so that it sees into its patch
// and not into the next.
class Grass : public Engine::Component {
public:
    static constexpr float NearestGrassSearchingRadius = 1.5f;  // tufts this close form one patch
    static constexpr float TimeToTransparency = 0.33f;          // seconds of a fade
    static constexpr float TransparencyLowerBound = 0.33f;      // how visible a see-through tuft is

    // Every tuft of this match scene, and the areas (patches) they form.
    const std::vector<Engine::Ref<Grass>>& Grasses() const;
    const std::vector<std::vector<Engine::Ref<Grass>>>& GrassAreas() const;
    // The index of this tuft's area in GrassAreas, -1 before the areas are computed.
    int AreaIndex() const { return areaIndex; }
    // The tufts a character stands in.
    const std::vector<Grass*>& GrassOf(const Character::Character& character) const;
    // Sways, when the tuft has a clip to play.
    void Shake();
    Development::Environment::Transparency* Transparency() const { return transparency.Get(); }
    // Whether the tuft has last been asked to fade out (it starts so, see Update).
    bool IsFaded() const { return faded; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

private:
    friend class GrassField;
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* damageable);
    Character::Character* Player();

    Engine::Ref<GrassField> field;
    Engine::Ref<Room::RoomManager> roomManager;
    Engine::Ref<Development::Environment::Transparency> transparency;
    Engine::Ref<Engine::ClipPlayer> animation;
    Engine::Ref<Character::Character> player;
    int areaIndex = -1;
    // Starts set while the tuft is fully shown: a tuft already near the player when it is first
    // found stays as it is until the player has once moved away.
    bool faded = true;
};

}  // namespace Development::Environment
