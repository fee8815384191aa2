#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

// A loaded scene: a name and its root objects in creation order. The runtime keeps the active
// scene and a second, permanent one for objects that survive scene loads.
class Scene {
public:
    explicit Scene(std::string name) : name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    size_t RootCount() const { return roots.size(); }
    SceneObject* Root(size_t index) const { return index < roots.size() ? roots[index].get() : nullptr; }
    SceneObject* FindRoot(std::string_view rootName) const;
    // Adds a detached tree as a root while the scene is being built (before it is loaded).
    void AdoptRoot(std::unique_ptr<SceneObject> root);

private:
    friend class Runtime;
    friend class SceneObject;
    friend class TreeBuilder;

    std::string name;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

}  // namespace Engine
