#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Character/Character.h"
#include "Character/ICharacterRepository.h"
#include "Managers/IDataManager.h"
#include "Weapons/IWeaponRepository.h"
#include "Interface/IDamageable.h"
#include "Managers/GameManager.h"
#include "Weapons/IOwnedBy.h"
#include "engine/platform/PreferenceStore.h"
#include "support/TestSupport.h"

namespace Testing {

using Fighter = Development::Character::Character;

// A damage source: owned like a weapon when given an owner, else like the zone.
class Blow : public Development::Interface::IDamageable, public Development::Weapons::IOwnedBy {
public:
    explicit Blow(int damage = 1000, Engine::SceneObject* owner = nullptr) : damage(damage), owner(owner) {}
    int GetBaseDamage() const override { return damage; }
    void SetBaseDamage(int v) override { damage = v; }
    int GetDamage() override { return damage; }
    Development::Weapons::DamageType GetDamageType() const override { return Development::Weapons::DamageType::Simple; }
    void SetDamageType(Development::Weapons::DamageType) override {}
    Engine::SceneObject* GetOwner() const override { return owner; }
    void SetOwner(Engine::SceneObject* o) override { owner = o; }

private:
    int damage;
    Engine::SceneObject* owner;
};

// The small match world of tests/data/match: a preference store in a fresh folder, the balance
// repositories, and a game manager whose catalogue holds Bob, Mabel (and the hidden MariaChar),
// Big Boy and Typer. Characters for rule tests are built in code.
class MatchWorld : public ::testing::Test {
protected:
    MatchWorld();

    // A character built in code at `position`: "Player" tag, info, score, character; the player
    // or a bot. Its first frame has not run yet.
    Fighter* MakeFighter(const std::string& name, Engine::Vector3 position, bool player);
    Engine::SceneObject& SpawnPoint(Engine::Vector3 position, const std::string& name = "SpawnPoint");
    void Frames(int count) { t.Frames(count); }
    double Now() const { return t.runtime.GetTime().TimeSinceStart(); }
    Engine::Runtime& rt() { return t.runtime; }

    TempDir folder;
    TestRuntime t{std::string(THICKET_TEST_DATA_DIR) + "/match"};
    Engine::PreferenceStore* store = nullptr;
    Development::Managers::GameManager* game = nullptr;
};

}  // namespace Testing
