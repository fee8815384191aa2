#pragma once
#include <vector>

#include "Pickups/AidKit.h"
#include "Pickups/ScoreGemPickup.h"
#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
class Score;
}  // namespace Development::Character
namespace Development::Interface {
class IDamageable;
}

namespace Development::Managers {

// The match scene's pickups: drops an aid kit by chance where a character dies, and keeps the
// kits dropped and the gems that can be picked up now, for the bots to look for.
class PickupManager : public Engine::Component {
public:
    float AidKitChance = 0.3f;  // probability that a death drops a kit

    // Every kit dropped in this match; used and expired ones stay listed and read as empty.
    const std::vector<Engine::Ref<Pickups::AidKit>>& AidKits() const { return aidKits; }
    // The gems that can be picked up now.
    const std::vector<Engine::Ref<Pickups::ScoreGemPickup>>& ScoreGems() const { return scoreGems; }

    void OnPlayerDead(Character::Character* character, Interface::IDamageable* damageable);

    void VisitFields(Engine::FieldVisitor& v) override {
        v("AidKitChance", AidKitChance);
        v("aidKitPrefab", aidKitPrefab);
    }
    void Awake() override;
    void OnDestroy() override;

private:
    void OnGemPickedUp(Pickups::ScoreGemPickup* gem, Character::Score* score);
    void OnGemSpawned(Pickups::ScoreGemPickup* gem);

    std::vector<Engine::Ref<Pickups::AidKit>> aidKits;
    Engine::Ref<Pickups::AidKit> aidKitPrefab;  // template
    std::vector<Engine::Ref<Pickups::ScoreGemPickup>> scoreGems;
};

}  // namespace Development::Managers
