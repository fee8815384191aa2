/*
 * Fits a ground marker to the held weapon and shows it while the player aims. Weapon and range
 * events both lead to SetSize, which derives the size, aspect ratio and forward offset. Update
 * only toggles visibility from the input. The projector found in Awake receives the size, while
 * the aimLine reference is what gets switched on and off.
 */
#include "Character/AimLine.h"

#include "Character/Character.h"
#include "Character/IPlayerController.h"
#include "Character/PlayerController.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Weapons/MultipleRowsShooter.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/render/GroundProjector.h"

namespace Development::Character {

void AimLine::VisitFields(Engine::FieldVisitor& v) { v("aimLine", aimLine); }

void AimLine::Awake() {
    projector = Engine::Ref<Engine::GroundProjector>(GetComponent<Engine::GroundProjector>());
    // Saved before SetSize first overwrites it, so the shape can be restored after a fan weapon.
    if (const Engine::GroundProjector* shape = projector.Get()) templateAspectRatio = shape->AspectRatio;
    Events::EventManager::OnWeaponSet.AddListener({this, &AimLine::OnWeaponSet});
}

void AimLine::OnDestroy() { Events::EventManager::OnWeaponSet.RemoveListener({this, &AimLine::OnWeaponSet}); }

void AimLine::OnEnable() { SetAimLineState(false); }

void AimLine::Start() {
    playerController = Engine::Ref<PlayerController>(Host().GetComponentInParent<PlayerController>());
    // Covers a weapon already held at this point; later ones arrive through OnWeaponSet.
    if (auto* shooter = Host().GetComponentInParent<ShootController>()) SetSize(shooter->Weapon.Get());
    const auto* owner = Host().GetComponentInParent<Character>();
    if (!owner || !owner->IsPlayer) {
        // Only the player aims by hand.
        SetAimLineState(false);
        // Stops Update, which would otherwise show the line whenever the input reports aiming.
        SetEnabled(false);
    }
}

void AimLine::Update() {
    const PlayerController* movement = playerController.Get();
    IPlayerController* input = movement ? movement->GetPlayerController() : nullptr;
    if (input) SetAimLineState(input->IsAiming());
}

void AimLine::SetAimLineState(bool state) {
    if (Engine::GroundProjector* visible = aimLine.Get(); visible && visible->Enabled() != state) visible->SetEnabled(state);
}

void AimLine::OnWeaponSet(Character* character, Weapons::Weapon* weapon) {
    // The event is shared by all characters, so weapons of other owners are filtered out here.
    if (!character || !weapon || Host().GetComponentInParent<Character>() != character) return;
    SetSize(weapon);
    // Perks change the range in the match.
    weapon->OnRangeChanged.RemoveListener({this, &AimLine::OnRangeChanged});
    weapon->OnRangeChanged.AddListener({this, &AimLine::OnRangeChanged});
}

void AimLine::OnRangeChanged(Weapons::Weapon* weapon, float) { SetSize(weapon); }

void AimLine::SetSize(Weapons::Weapon* weapon) {
    Engine::GroundProjector* shape = projector.Get();
    if (!weapon || !shape) return;
    // A range of 8 gives a size of 5 and, further down, a forward offset of 2.85.
    shape->Size = weapon->Range() * RangeRatio;
    // A fan is as wide as its spread; other shooters keep the template's shape, also after a
    // fan weapon was held.
    shape->AspectRatio = templateAspectRatio;
    if (const auto* projectileWeapon = dynamic_cast<const Weapons::ProjectileWeapon*>(weapon))
        if (const auto* rows = dynamic_cast<const Weapons::MultipleRowsShooter*>(projectileWeapon->Shooter())) {
            const int count = projectileWeapon->projectileCount;
            // Five projectiles 9.5 degrees apart span 4 gaps, or 38 degrees, for an aspect ratio
            // of about 1. A single projectile has no gap and would give 0, hence the fixed ratio.
            shape->AspectRatio = count > 1 ? rows->Angle * static_cast<float>(count - 1) * AngleRatio : SingleRowAspectRatio;
        }
    Engine::Vector3 p = Host().LocalPosition();
    p.z = shape->Size * OffsetRatio;
    Host().SetLocalPosition(p);
}

THICKET_COMPONENT(AimLine)

}  // namespace Development::Character
