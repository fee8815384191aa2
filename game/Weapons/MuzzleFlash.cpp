/*
 * Links a particle burst to the shots of a weapon found among its parents. Awake looks both up,
 * Start subscribes and OnDestroy unsubscribes; the handles are tested each time, so a missing one
 * means no flash.
 */
#include "Weapons/MuzzleFlash.h"

#include "Weapons/Weapon.h"
#include "engine/render/ParticleBurst.h"

namespace Development::Weapons {

void MuzzleFlash::Awake() {
    particles = Engine::Ref<Engine::ParticleBurst>(Host().GetComponent<Engine::ParticleBurst>());
    weapon = Engine::Ref<Weapon>(Host().GetComponentInParent<Weapon>());
}

void MuzzleFlash::Start() {
    if (weapon) weapon->OnShoot.AddListener({this, &MuzzleFlash::OnShoot});
}

void MuzzleFlash::OnDestroy() {
    if (weapon) weapon->OnShoot.RemoveListener({this, &MuzzleFlash::OnShoot});
}

void MuzzleFlash::OnShoot(Weapon*) {
    if (particles) particles->Play();
}

THICKET_COMPONENT(MuzzleFlash)

}  // namespace Development::Weapons
