/*
 * Switches the side-shot and back-shot flags on the target's weapon on or off. They keep no count,
 * so a second Apply changes nothing and one Remove clears the flag.
 */
#include "Perks/BackShotPerk.h"
#include "Perks/SideShotPerk.h"
#include "Weapons/Weapon.h"

namespace Development::Perks {

// The shooters read both flags at every launch.
void SideShotPerk::Apply(Engine::SceneObject* target) { CheckWeapon(target, ApplyMessage).SideShot = true; }
void SideShotPerk::Remove(Engine::SceneObject* target) { CheckWeapon(target, RemoveMessage).SideShot = false; }
void BackShotPerk::Apply(Engine::SceneObject* target) { CheckWeapon(target, ApplyMessage).BackShot = true; }
void BackShotPerk::Remove(Engine::SceneObject* target) { CheckWeapon(target, RemoveMessage).BackShot = false; }

}  // namespace Development::Perks
