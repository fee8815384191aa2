/*
 * Keeps a running count on each visitor's Invisibility: entering adds one and leaving takes one
 * away, so with two overlapping zones the count goes to 2, and leaving one of them still leaves 1.
 */
#include "Environment/InvisibilityZone.h"

#include "Character/Invisibility.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"

namespace Development::Environment {

void InvisibilityZone::OnTriggerEnter(Engine::Collider& other) {
    if (auto* hiding = other.Host().GetComponent<Character::Invisibility>())
        hiding->SetInvisibilityIterator(hiding->InvisibilityIterator() + 1);
}

void InvisibilityZone::OnTriggerExit(Engine::Collider& other) {
    if (auto* hiding = other.Host().GetComponent<Character::Invisibility>())
        hiding->SetInvisibilityIterator(hiding->InvisibilityIterator() - 1);
}

THICKET_COMPONENT(InvisibilityZone)

}  // namespace Development::Environment
