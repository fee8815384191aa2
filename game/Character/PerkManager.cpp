/*
 * Builds a character's fixed set of perks, draws random offers from it, and applies or undoes the
 * perks that are taken. An offer hands out bare pointers into the owned list; TakePerk records the
 * chosen one and then runs it on the objects it works on. Removal walks that record backwards
 * through the same target lookup. Awake has to come first, since it fills the list and finds the
 * character.
 */
#include "Character/PerkManager.h"

#include <typeinfo>

#include "Character/Character.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Perks/AdditionalAmmoPerk.h"
#include "Perks/IncreaseDamagePerk.h"
#include "Perks/IncreaseMaxHealthPerk.h"
#include "Perks/IncreaseProjectileRangePerk.h"
#include "Perks/IncreaseSpeedPerk.h"
#include "Perks/ReduceReloadSpeedPerk.h"
#include "Perks/Repository/PerkAvailableRepository.h"
#include "Perks/Repository/PerkValueRepository.h"
#include "Room/Room.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Development::Character {

using Development::Perks::Perk;
using Development::Perks::PerkTarget;

PerkManager::~PerkManager() = default;

void PerkManager::Awake() {
    InitPerks();
    // InitPerks has just destroyed any earlier perks, and the record points into that list, so it
    // must be emptied as well.
    SelectedPerks.clear();
    character = Engine::Ref<Character>(GetComponent<Character>());
    Events::EventManager::OnCharacterDead.AddListener({this, &PerkManager::OnCharacterDead});
}

void PerkManager::OnDestroy() {
    Events::EventManager::OnCharacterDead.RemoveListener({this, &PerkManager::OnCharacterDead});
}

void PerkManager::InitPerks() {
    // Without the repositories every perk is built unavailable and of strength 0.
    if (!Development::Perks::Repository::PerkAvailableRepository::Instance() ||
        !Development::Perks::Repository::PerkValueRepository::Instance())
        Engine::Debug::LogWarning("'" + Host().Name() +
                                  "': the perk repositories are missing; its perks are unavailable and of strength 0");
    perks.clear();
    perks.reserve(6);
    // The order matters to GetRandomPerks: its pick counts through this list, so reordering
    // changes which perk a given random number yields.
    perks.push_back(std::make_unique<Development::Perks::IncreaseSpeedPerk>());
    perks.push_back(std::make_unique<Development::Perks::IncreaseMaxHealthPerk>());
    perks.push_back(std::make_unique<Development::Perks::IncreaseDamagePerk>());
    perks.push_back(std::make_unique<Development::Perks::IncreaseProjectileRangePerk>());
    perks.push_back(std::make_unique<Development::Perks::ReduceReloadSpeedPerk>());
    perks.push_back(std::make_unique<Development::Perks::AdditionalAmmoPerk>());
}

// The perks stay through deaths and respawns: nothing to undo here.
void PerkManager::OnCharacterDead(Character*, Interface::IDamageable*) {}

std::vector<Perk*> PerkManager::GetRandomPerks(int amount) {
    std::vector<Perk*> result;
    if (amount <= 0) return result;
    // Compares run-time classes, not pointers, so two entries of one class could not both land in
    // the same offer.
    const auto drawn = [&result](const Perk& perk) {
        for (const Perk* p : result)
            if (typeid(*p) == typeid(perk)) return true;
        return false;
    };
    for (int n = 0; n < amount; ++n) {
        // The candidates are counted and then picked in place, in list order, so an offer
        // allocates nothing beyond its result.
        int count = 0;
        for (const auto& perk : perks)
            if (perk->IsAvailable() && !drawn(*perk)) ++count;
        // Running out of candidates ends the offer early: with 2 available perks and an amount of
        // 3, the result holds 2.
        if (count == 0) break;
        int pick = GetRuntime().GetRandom().Range(0, count);
        for (const auto& perk : perks) {
            if (!perk->IsAvailable() || drawn(*perk)) continue;
            // The pick counts down over candidates only. With the first perk already drawn, the
            // rest available and a pick of 1, the second perk lowers it to 0 and the third is
            // taken.
            if (pick-- == 0) {
                result.push_back(perk.get());
                break;
            }
        }
    }
    return result;
}

void PerkManager::AddPerk(Perk& perk) {
    SelectedPerks.push_back(&perk);
    // Only the player's choices are reported (a rare moment: one search for the room is fine).
    Character* owner = character.Get();
    // The perk is already recorded at this point, so a bot's choice skips the report but is still
    // undone by RemovePerks.
    if (!owner || !owner->IsPlayer) return;
    if (auto* analytics = Services::Analytics::AnalyticsManager::Instance())
        analytics->SendSkillUpgrade(perk.Name, GetRuntime().FindObjectOfType<Room::Room>(true), owner);
}

template <class F>
void PerkManager::ForEachTarget(const Perk& perk, F&& apply) {
    switch (perk.Target()) {
        case PerkTarget::Character:
            apply(&Host());
            return;
        case PerkTarget::Weapon:
        case PerkTarget::Projectile: {
            const Character* owner = character.Get();
            const ShootController* shooting = owner ? owner->ShootController.Get() : nullptr;
            // Falls back to a shooting controller on this same object when the character is absent
            // or has none set.
            if (!shooting) shooting = GetComponent<ShootController>();
            Weapons::Weapon* weapon = shooting ? shooting->Weapon.Get() : nullptr;
            if (!weapon) return;
            if (perk.Target() == PerkTarget::Weapon) {
                apply(&weapon->Host());
                return;
            }
            auto* projectileWeapon = dynamic_cast<Weapons::ProjectileWeapon*>(weapon);
            // Another kind of weapon, or one without a pool, has no projectiles to change, so
            // nothing is applied.
            if (!projectileWeapon || !projectileWeapon->Pool()) return;
            // Every pooled projectile, seated, flying or idle.
            for (const auto& projectile : projectileWeapon->Pool()->GetPool())
                if (Weapons::Projectile* p = projectile.Get()) apply(&p->Host());
            return;
        }
    }
}

void PerkManager::TakePerk(Perk& perk) {
    AddPerk(perk);
    ForEachTarget(perk, [&perk](Engine::SceneObject* target) { perk.Apply(target); });
}

void PerkManager::RemovePerks() {
    // Last taken, first undone, so each perk is removed from the state it was applied to. The same
    // perk taken twice is removed twice: speed, speed, damage goes back as damage, speed, speed.
    for (auto it = SelectedPerks.rbegin(); it != SelectedPerks.rend(); ++it) {
        Perk& perk = **it;
        ForEachTarget(perk, [&perk](Engine::SceneObject* target) { perk.Remove(target); });
    }
    // Emptied only after the loop, which reads it; a second call then finds nothing to undo.
    SelectedPerks.clear();
}

THICKET_COMPONENT(PerkManager)

}  // namespace Development::Character
