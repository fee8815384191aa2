/*
 * Searches and extends a scene's list of owned roots; the destructor sits here because freeing
 * them needs SceneObject's full definition.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace Engine {

Scene::~Scene() = default;

SceneObject* Scene::FindRoot(std::string_view rootName) const {
    for (const auto& r : roots)
        if (r->Name() == rootName && !r->IsDestroyed()) return r.get();
    return nullptr;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> root) { roots.push_back(std::move(root)); }

}  // namespace Engine
