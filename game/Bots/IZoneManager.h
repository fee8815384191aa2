#pragma once

namespace Engine {
class SceneObject;
}

namespace Development::Bots {

// What bots need of the shrinking zone of Battle Royale: where the current zone is and whether
// something lies inside it. The zone manager of that mode implements it; bots find it with a
// scene search by this type, so the bots work unchanged whether or not a zone exists.
class IZoneManager {
public:
    virtual ~IZoneManager() = default;
    // The current zone's object (bots walk toward its position); null before the first zone.
    virtual Engine::SceneObject* CurrentZoneObject() const = 0;
    // True when the object stands inside the current zone (always true before the first zone).
    virtual bool ObjectInCurrentZone(const Engine::SceneObject& object) const = 0;
};

}  // namespace Development::Bots
