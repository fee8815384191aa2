/*
 * Awake finds the projector on its own object and the character it belongs to, so that Start can
 * choose the ring's material.
 */
#include "UI/CircleUnderCharacter.h"

#include "Character/Character.h"
#include "engine/render/GroundProjector.h"

namespace Development::UI {

void CircleUnderCharacter::Awake() {
    projector = Engine::Ref<Engine::GroundProjector>(GetComponent<Engine::GroundProjector>());
    // A handle already set wins; otherwise the nearest ancestor carrying a character is taken.
    if (!Character)
        for (Engine::SceneObject* o = Host().Parent(); o; o = o->Parent())
            if (auto* c = o->GetComponent<Character::Character>()) {
                Character = Engine::Ref<Character::Character>(c);
                break;
            }
}

void CircleUnderCharacter::Start() {
    const Character::Character* character = Character.Get();
    // With no character found, the ring keeps its material.
    if (character && !character->IsPlayer && projector) projector->Material = EnemyColor;
}

void CircleUnderCharacter::SetActive(bool state) {
    if (projector) projector->SetEnabled(state);
}

THICKET_COMPONENT(CircleUnderCharacter)

}  // namespace Development::UI
