#pragma once
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace Development::Weapons {

// A fixed number of clones of one template, made up front and never grown. Taking an object
// activates it; giving it back is deactivating it.
template <class T>
class Pool {
public:
    // Clones `prototype` `size` times at the origin under `parent` (or under a new root object
    // named `name`), each deactivated.
    Pool(Engine::Runtime& runtime, const Engine::SceneObject& prototype, int size, std::string name,
         Engine::SceneObject* parent = nullptr)
        : Name(std::move(name)) {
        Engine::SceneObject* holder = parent ? parent : &runtime.CreateObject(Name);
        this->parent = Engine::Ref<Engine::SceneObject>(holder);
        items.reserve(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            Engine::SceneObject& clone =
                runtime.Instantiate(prototype, Engine::Vector3::Zero(), Engine::Quaternion::Identity());
            T* component = clone.GetComponent<T>();
            clone.SetParent(holder);
            clone.SetActive(false);
            items.emplace_back(component);
        }
    }

    const std::string Name;
    Engine::SceneObject* Parent() const { return parent.Get(); }

    // The first pooled object that is not active, activated; null when all are in use.
    T* GetObject() {
        for (auto& item : items) {
            T* t = item.Get();
            if (t && !t->Host().ActiveInHierarchy()) {
                t->Host().SetActive(true);
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<Engine::Ref<T>>& GetPool() const { return items; }

private:
    Engine::Ref<Engine::SceneObject> parent;
    std::vector<Engine::Ref<T>> items;
};

}  // namespace Development::Weapons
