#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::Interface {
class IDamageable;
}
namespace Development::UI {
class PlayerCanvas;
}

namespace Development::Character {

class Character;

// The practice scene's organiser, standing in for the match room: spawns the player with a
// weapon, turns every other character of the scene into a standing target dummy that comes back
// RespawnDelay seconds after it falls, and starts the match one frame later so auto-aim knows
// its enemies. The number keys 1 to 9 switch among the weapons of the list that exist, while no
// perk is on offer (then 1 to 3 take its cards).
class PracticeArena : public Engine::Component {
public:
    std::string PlayerCharacter = "Characters\\Bob";  // resource path of the player's template
    // Resource paths of the weapons to offer; the first one that loads is mounted. When none of
    // them loads, the fallback list is used instead.
    std::vector<std::string> Weapons;
    std::vector<std::string> FallbackWeapons;
    Engine::Vector3 PlayerPosition;
    float RespawnDelay = 3.0f;  // seconds (scaled time)

    Character* Player() const { return player.Get(); }
    const std::vector<Engine::SceneObject*>& WeaponTemplates() const { return weaponTemplates; }
    // Mounts the weapon template at `index` of WeaponTemplates() on the player.
    void Arm(size_t index);

    void VisitFields(Engine::FieldVisitor& v) override {
        v("PlayerCharacter", PlayerCharacter);
        v("Weapons", Weapons);
        v("FallbackWeapons", FallbackWeapons);
        v("PlayerPosition", PlayerPosition);
        v("RespawnDelay", RespawnDelay);
    }
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void LoadWeapons(const std::vector<std::string>& paths);
    Engine::Routine StartMatchNextFrame();
    void OnCharacterDead(Character* character, Interface::IDamageable* damageable);

    Engine::Ref<Character> player;
    Engine::Ref<UI::PlayerCanvas> playerCanvas;
    std::vector<Engine::SceneObject*> weaponTemplates;  // owned by the resource store
    std::vector<std::pair<Engine::Ref<Character>, Engine::Vector3>> homes;  // every character and where it started
    bool listening = false;
};

}  // namespace Development::Character
