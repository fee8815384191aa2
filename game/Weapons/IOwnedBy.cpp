/*
 * Resolves a damage source to its owner through a run-time cast; null and unowned sources both
 * give null.
 */
#include "Weapons/IOwnedBy.h"

#include "Interface/IDamageable.h"

namespace Development::Weapons {

Engine::SceneObject* OwnerOf(Interface::IDamageable* source) {
    auto* owned = dynamic_cast<IOwnedBy*>(source);
    return owned ? owned->GetOwner() : nullptr;
}

}  // namespace Development::Weapons
