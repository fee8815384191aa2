/*
 * Gives a character its fade component at Awake and, when the shared death event names that
 * character, clones a death effect that is removed after a delay.
 */
#include "Character/CharacterFx.h"

#include "Character/Character.h"
#include "Environment/Transparency.h"
#include "Events/EventManager.h"
#include "engine/core/Runtime.h"

namespace Development::Character {

void CharacterFx::Awake() {
    character = Engine::Ref<Character>(GetComponent<Character>());
    transparency = Engine::Ref<Environment::Transparency>(Host().AddComponent<Environment::Transparency>());
    // Never removed: the hub skips it once the character is gone.
    Events::EventManager::OnCharacterDead.AddListener({this, &CharacterFx::OnCharacterDead});
}

void CharacterFx::OnCharacterDead(Character* dead, Interface::IDamageable*) {
    // Every character's death arrives here, so the identity test keeps one death from setting off
    // this effect for others; it appears 0.35 above the host's position.
    if (dead && dead == character.Get()) InstantiateDeathVfx(dead->Host().Position() + Engine::Vector3::Up() * 0.35f);
}

void CharacterFx::InstantiateDeathVfx(Engine::Vector3 position) {
    // With no prefab set, a death shows no effect.
    if (!DeathPrefab) return;
    Engine::SceneObject& effect = GetRuntime().Instantiate(*DeathPrefab, position, DeathPrefab->Rotation());
    GetRuntime().Destroy(effect, DeathEffectSeconds);
}

THICKET_COMPONENT(CharacterFx)

}  // namespace Development::Character
