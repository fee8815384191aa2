/*
 * Regroups the grass into patches whenever a scene has loaded, from an object that outlives scene
 * changes. Start registers the listener; each load then refills the list of tufts and grows a
 * patch from every tuft that has none yet.
 */
#include "Environment/GrassAreasLoader.h"

#include <algorithm>

#include "Environment/Grass.h"
#include "Environment/GrassAreas.h"
#include "engine/core/Runtime.h"

namespace Development::Environment {

void GrassAreasLoader::Awake() { GetRuntime().DontDestroyOnLoad(Host()); }

void GrassAreasLoader::Start() {
    // The listener captures a weak reference, so a call that comes after this component is gone
    // does nothing.
    Engine::Ref<GrassAreasLoader> self(this);
    sceneListener = GetRuntime().AddSceneLoadedListener([self](Engine::Scene&) {
        if (GrassAreasLoader* loader = self.Get()) loader->LoadGrassAreas();
    });
}

void GrassAreasLoader::OnDestroy() {
    // The handle is still 0 when the component is destroyed before Start has registered anything.
    if (sceneListener) GetRuntime().RemoveSceneLoadedListener(sceneListener);
}

void GrassAreasLoader::LoadGrassAreas() {
    grasses = GetRuntime().FindObjectsOfType<Grass>();
    areas.clear();
    // A tuft already taken into an earlier patch returns at once, so a patch of five tufts is
    // added once and not five times.
    for (Grass* g : grasses) GetGrassAreas(g, nullptr);
}

const std::vector<Grass*>* GrassAreasLoader::GetGrassArea(const Grass* grass) const {
    for (const auto& area : areas)
        if (std::find(area.begin(), area.end(), grass) != area.end()) return &area;
    return nullptr;
}

Grass* GrassAreasLoader::GetNearestGrassWithoutArea(const Grass* grass, float radius) const {
    if (!grass) return nullptr;
    const Engine::Vector3 p = grass->Host().Position();
    for (Grass* g : grasses)
        if (g && !GetGrassArea(g) && Engine::Vector3::Distance(p, g->Host().Position()) <= radius) return g;
    return nullptr;
}

// The same grouping as the grass's own, on this component's lists: the grass not yet in an
// area, starting from `grass`, grown over steps of NearestGrassSearchingRadius.
void GrassAreasLoader::GetGrassAreas(Grass* grass, std::vector<Grass*>* area) {
    if (!grass || GetGrassArea(grass)) return;
    std::vector<Grass*> free;
    std::vector<Engine::Vector3> positions;
    free.push_back(grass);
    for (Grass* g : grasses)
        if (g && g != grass && !GetGrassArea(g)) free.push_back(g);
    // Keep the list order for all but the start, which comes first.
    positions.reserve(free.size());
    for (Grass* g : free) positions.push_back(g->Host().Position());
    std::vector<int> areaOf;
    std::vector<std::vector<int>> grouped;
    GroupIntoAreas(positions, NearestGrassSearchingRadius, areaOf, grouped);
    if (!area) {
        areas.emplace_back();
        area = &areas.back();
    }
    // The start sits at index 0 of the positions, so its patch is the first group. The other
    // groups are dropped here; each is found again when a call starts from one of its tufts.
    for (int i : grouped.front()) area->push_back(free[static_cast<size_t>(i)]);
}

THICKET_COMPONENT(GrassAreasLoader)

}  // namespace Development::Environment
