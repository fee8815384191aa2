/*
 * Each update turns the held weapon's reload into the cover's fill and press blocking, through the
 * references Start looked up. With no image or weapon the cover keeps its last state.
 */
#include "UI/ShotCooldown.h"

#include <algorithm>

#include "Character/ShootController.h"
#include "Weapons/Weapon.h"
#include "engine/ui/Image.h"

namespace Development::UI {

float ShotCooldown::CoverFill(const Weapons::Weapon& weapon) {
    const float left = weapon.CurrentReloadTime, total = weapon.ReloadTime;
    // The negated tests also turn NaN away. With 0.5 left of 2.0 the fill is 0.25.
    if (!(left > 0.0f) || !(total > 0.0f)) return 0.0f;
    return std::clamp(left / total, 0.0f, 1.0f);
}

void ShotCooldown::Start() {
    image = Engine::Ref<Engine::Image>(GetComponent<Engine::Image>());
    shootController = Engine::Ref<Character::ShootController>(Host().GetComponentInParent<Character::ShootController>());
}

void ShotCooldown::Update() {
    Engine::Image* cover = image.Get();
    const Character::ShootController* shooting = shootController.Get();
    const Weapons::Weapon* weapon = shooting ? shooting->Weapon.Get() : nullptr;
    if (!cover || !weapon) return;
    cover->FillAmount = CoverFill(*weapon);
    cover->RaycastTarget = weapon->CantShoot();
}

THICKET_COMPONENT(ShotCooldown)

}  // namespace Development::UI
