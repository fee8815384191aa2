#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::Environment {

class Grass;

// Keeps its own grouping of the grass of whichever scene was loaded last. It survives scene
// loads and groups the new scene's grass after each load.
class GrassAreasLoader : public Engine::Component {
public:
    static constexpr float NearestGrassSearchingRadius = 1.5f;

    const std::vector<Grass*>& Grasses() const { return grasses; }
    const std::vector<std::vector<Grass*>>& GrassAreas() const { return areas; }

    // Takes every grass of the scene and groups it anew.
    void LoadGrassAreas();
    // The first area holding the grass, or null.
    const std::vector<Grass*>* GetGrassArea(const Grass* grass) const;
    // The first grass in list order within `radius` of `grass` that belongs to no area yet, or null.
    Grass* GetNearestGrassWithoutArea(const Grass* grass, float radius) const;
    // Grows from `grass` into `area` (a new area when null), as the grouping does.
    void GetGrassAreas(Grass* grass, std::vector<Grass*>* area);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::vector<Grass*> grasses;
    std::vector<std::vector<Grass*>> areas;
    uint64_t sceneListener = 0;
};

}  // namespace Development::Environment
