/*
 * Lets the player step through a list of perks with one perk on at a time, driven by key presses
 * polled every frame. Start finds the arena, builds the list and shows the label. Next undoes the
 * current perk through Clear, then hands the following one to the player's PerkManager. The index
 * current, -1 for none, and appliedTo, the weapon held when the perk was taken, together decide
 * how Clear undoes it.
 */
#include "Perks/PerkTryout.h"

#include <fmt/format.h>

#include "Character/Character.h"
#include "Character/PerkManager.h"
#include "Character/PracticeArena.h"
#include "Character/ShootController.h"
#include "Perks/AdditionalAmmoPerk.h"
#include "Perks/AdditionalProjectilePerk.h"
#include "Perks/BackShotPerk.h"
#include "Perks/CollisionStrikePerk.h"
#include "Perks/ExplosionPerk.h"
#include "Perks/IncreaseCritChancePerk.h"
#include "Perks/IncreaseDamagePerk.h"
#include "Perks/IncreaseMaxHealthPerk.h"
#include "Perks/IncreaseProjectileRangePerk.h"
#include "Perks/IncreaseProjectileSizePerk.h"
#include "Perks/IncreaseProjectileSpeedPerk.h"
#include "Perks/IncreaseSpeedPerk.h"
#include "Perks/OneByOne.h"
#include "Perks/PoisonPerk.h"
#include "Perks/ReduceReloadSpeedPerk.h"
#include "Perks/RicochetPerk.h"
#include "Perks/SideShotPerk.h"
#include "Perks/SpinningSwordPerk.h"
#include "Perks/ThroughEnemiesPerk.h"
#include "Perks/ThroughWallsPerk.h"
#include "Weapons/Weapon.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Text.h"

namespace Development::Perks {

// A new setting needs a line here as well, or the visitor does not reach it.
void PerkTryout::VisitFields(Engine::FieldVisitor& v) {
    v("Label", Label);
    v("SwordDamage", SwordDamage);
    v("SwordDistance", SwordDistance);
    v("SwordRotationSpeed", SwordRotationSpeed);
    v("StrikeDamage", StrikeDamage);
    v("StrikeForce", StrikeForce);
    v("ExtraProjectiles", ExtraProjectiles);
    v("CritChance", CritChance);
    v("ProjectileSpeed", ProjectileSpeed);
    v("ExplosionDamage", ExplosionDamage);
    v("ExplosionRadius", ExplosionRadius);
    v("ProjectileSizePercent", ProjectileSizePercent);
}

void PerkTryout::Start() {
    arena = Engine::Ref<Character::PracticeArena>(GetRuntime().FindObjectOfType<Character::PracticeArena>());
    BuildCatalogue();
    ShowLabel();
}

void PerkTryout::BuildCatalogue() {
    // Clearing destroys the perk objects, so none of them may still be on the player when the list
    // is rebuilt.
    catalogue.clear();
    // The six that can be offered, with their repository strengths.
    catalogue.push_back(std::make_unique<IncreaseSpeedPerk>());
    catalogue.push_back(std::make_unique<IncreaseMaxHealthPerk>());
    catalogue.push_back(std::make_unique<IncreaseDamagePerk>());
    catalogue.push_back(std::make_unique<IncreaseProjectileRangePerk>());
    catalogue.push_back(std::make_unique<ReduceReloadSpeedPerk>());
    catalogue.push_back(std::make_unique<AdditionalAmmoPerk>());
    // The rest, with the bench's strengths.
    auto sword = std::make_unique<SpinningSwordPerk>();
    // The strengths are copied into the perk at this point; changing a field of the bench
    // afterwards does not alter perks already built.
    sword->Damage = SwordDamage;
    sword->Distance = SwordDistance;
    sword->RotationSpeed = SwordRotationSpeed;
    catalogue.push_back(std::move(sword));
    auto strike = std::make_unique<CollisionStrikePerk>();
    strike->Damage = StrikeDamage;
    strike->Force = StrikeForce;
    catalogue.push_back(std::move(strike));
    auto projectiles = std::make_unique<AdditionalProjectilePerk>();
    projectiles->Amount = ExtraProjectiles;
    catalogue.push_back(std::move(projectiles));
    catalogue.push_back(std::make_unique<BackShotPerk>());
    catalogue.push_back(std::make_unique<SideShotPerk>());
    auto crit = std::make_unique<IncreaseCritChancePerk>();
    crit->Chance = CritChance;
    catalogue.push_back(std::move(crit));
    auto speed = std::make_unique<IncreaseProjectileSpeedPerk>();
    speed->Speed = ProjectileSpeed;
    catalogue.push_back(std::move(speed));
    catalogue.push_back(std::make_unique<OneByOne>());
    auto explosion = std::make_unique<ExplosionPerk>();
    explosion->Damage = ExplosionDamage;
    explosion->Radius = ExplosionRadius;
    catalogue.push_back(std::move(explosion));
    auto size = std::make_unique<IncreaseProjectileSizePerk>();
    size->Percentage = ProjectileSizePercent;
    catalogue.push_back(std::move(size));
    catalogue.push_back(std::make_unique<PoisonPerk>());
    catalogue.push_back(std::make_unique<RicochetPerk>());
    catalogue.push_back(std::make_unique<ThroughEnemiesPerk>());
    catalogue.push_back(std::make_unique<ThroughWallsPerk>());
}

// Gives null when the arena, its player, the ShootController or the weapon is absent, so callers
// can compare or store the result without checking each link.
Weapons::Weapon* PerkTryout::PlayerWeapon() const {
    Character::Character* player = arena ? arena->Player() : nullptr;
    return player && player->ShootController ? player->ShootController->Weapon.Get() : nullptr;
}

// Does nothing to the player when no perk is on, but resets the bench state and the label in every
// case, even without a player or a PerkManager.
void PerkTryout::Clear() {
    Character::Character* player = arena ? arena->Player() : nullptr;
    auto* perks = player ? player->GetComponent<Character::PerkManager>() : nullptr;
    if (perks && Current()) {
        // A weapon swapped since took the old weapon's changes with it: nothing to undo there.
        const bool onWeapon = Current()->Target() != PerkTarget::Character;
        // Projectile perks count as weapon perks here, since their targets belong to the weapon's
        // pool. If the player now holds another weapon, the list is only emptied; RemovePerks
        // would aim the undoing at a weapon that never got the change. A character perk goes
        // through RemovePerks whatever the weapon.
        if (onWeapon && appliedTo.Get() != PlayerWeapon())
            perks->SelectedPerks.clear();
        else
            perks->RemovePerks();
    }
    current = -1;
    appliedTo = {};
    ShowLabel();
}

void PerkTryout::Next() {
    if (catalogue.empty()) return;
    // Worked out before Clear, which sets current back to -1. From -1 the result is 0, and from
    // the last of 20 entries, index 19, it wraps to 0.
    const int next = (current + 1) % static_cast<int>(catalogue.size());
    // The old perk comes off before the player is looked up again, so if there is no PerkManager
    // the bench ends with no perk and the label shows the starting hint.
    Clear();
    Character::Character* player = arena ? arena->Player() : nullptr;
    auto* perks = player ? player->GetComponent<Character::PerkManager>() : nullptr;
    if (!perks) return;
    current = next;
    // Recorded for every kind of perk, though Clear compares it only for weapon and projectile
    // perks.
    appliedTo = Engine::Ref<Weapons::Weapon>(PlayerWeapon());
    // Perks cannot be copied, so the manager is handed the catalogue's own object, which this
    // component keeps owning.
    perks->TakePerk(*catalogue[static_cast<size_t>(current)]);
    ShowLabel();
}

// The label is optional: without one the bench still works and simply shows nothing.
void PerkTryout::ShowLabel() {
    Engine::Text* label = Label.Get();
    if (!label) return;
    const Perk* perk = Current();
    if (!perk) {
        label->SetText("P: try a perk");
        return;
    }
    // The number shown counts from 1, and an empty description drops its parentheses too. Index 1
    // with 20 points of health reads "Perk 2/20: Increase health (+20 max health)", followed by
    // the key hints.
    const std::string what = perk->Description();
    label->SetText(fmt::format("Perk {}/{}: {}{}{}   ·   P: next   ·   O: none", current + 1, catalogue.size(), perk->Name,
                               what.empty() ? "" : " (", what.empty() ? "" : what + ")"));
}

// P is handled before O, so pressing both in the same frame ends with no perk on.
void PerkTryout::Update() {
    const auto* input = GetRuntime().GetSystem<Engine::InputSystem>();
    if (!input) return;
    if (input->GetKeyDown("p")) Next();
    if (input->GetKeyDown("o")) Clear();
}

THICKET_COMPONENT(PerkTryout)

}  // namespace Development::Perks
