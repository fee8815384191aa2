#pragma once

namespace Engine {
class SceneObject;
}
namespace Development::Interface {
class IDamageable;
}

namespace Development::Weapons {

// Something that belongs to a character: kill credit goes to its owner.
class IOwnedBy {
public:
    virtual ~IOwnedBy() = default;
    // The owning character's scene object, or null.
    virtual Engine::SceneObject* GetOwner() const = 0;
    virtual void SetOwner(Engine::SceneObject* owner) = 0;
};

// The killer's scene object for a damage source: its owner when it is owned, else null (the zone).
Engine::SceneObject* OwnerOf(Interface::IDamageable* source);

}  // namespace Development::Weapons
