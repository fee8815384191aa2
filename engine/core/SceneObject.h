#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Scene;
class Runtime;

// A node of a scene: name, tag, layer, active flag, transform, children and components.
// Owned by its parent, by its scene (roots) or by the resource store (templates).
class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "SceneObject");
    ~SceneObject() override;

    // ---- Identity ----
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value);
    bool CompareTag(std::string_view value) const { return tag == value; }
    int Layer() const { return layer; }
    void SetLayer(int value) { layer = value; }

    // ---- Activity ----
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    // The scene this object is in; null for templates and everything under them.
    Scene* GetScene() const { return scene; }
    bool IsTemplate() const { return scene == nullptr; }
    Runtime* GetRuntime() const { return runtime; }

    // ---- Hierarchy ----
    SceneObject* Parent() const { return parent; }
    SceneObject& Root();
    size_t ChildCount() const { return children.size(); }
    SceneObject* Child(size_t index) const { return index < children.size() ? children[index].get() : nullptr; }
    // A descendant by name path ("Hand/Barrel"), or null.
    SceneObject* FindChild(std::string_view path) const;
    // Moves this object under `newParent` (null: to the root of its scene).
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    bool IsChildOf(const SceneObject& ancestor) const;
    // "Root/Child/Grandchild", for messages.
    std::string Path() const;

    // ---- Transform ----
    Vector3 LocalPosition() const { return localPosition; }
    Quaternion LocalRotation() const { return localRotation; }
    Vector3 LocalScale() const { return localScale; }
    void SetLocalPosition(Vector3 value);
    void SetLocalRotation(Quaternion value);
    void SetLocalScale(Vector3 value);
    Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    // Inline: read several times a frame per character, and clean far more often than not.
    Vector3 Position() const {
        if (worldDirty) RefreshWorld();
        return worldPosition;
    }
    Quaternion Rotation() const {
        if (worldDirty) RefreshWorld();
        return worldRotation;
    }
    Vector3 LossyScale() const {
        if (worldDirty) RefreshWorld();
        return worldScale;
    }
    void SetPosition(Vector3 value);
    void SetRotation(Quaternion value);
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void SetForward(Vector3 direction) { SetRotation(Quaternion::LookRotation(direction)); }
    void LookAt(Vector3 worldPoint, Vector3 up = Vector3::Up());
    void Translate(Vector3 worldOffset) { SetPosition(Position() + worldOffset); }
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation * Quaternion::Euler(eulerDegrees)); }

    // A watching object counts every change of its world position (its own, a parent's move or
    // turn, a new parent) in its runtime's WatchedMoves(); its own turns and scaling do not count.
    bool WatchesMoves() const { return watchMoves; }
    void SetWatchMoves(bool value) { watchMoves = value; }
    // Changes with every change that may alter this object's world position, rotation or scale
    // (its own or an ancestor's move, turn or scaling, a new parent): what was read of the world
    // transform after the version was taken is still right while it stays the same.
    uint32_t TransformVersion() const { return transformVersion; }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }

    // ---- Components ----
    template <class T>
    T* AddComponent();
    Component* AddComponent(const ComponentType& type);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    size_t ComponentCount() const { return components.size(); }
    Component* ComponentAt(size_t index) const { return index < components.size() ? components[index].get() : nullptr; }
    // Changes whenever a component is added to or removed from this object, so that lookups
    // cached over the component list know when to rebuild.
    uint32_t ComponentsVersion() const { return componentsVersion; }

    // Pre-order walk of this object and its descendants.
    template <class F>
    void ForEachInTree(F&& f);

    bool IsDestroyed() const { return destroyPending || !IsAlive(); }

    // Appends a detached tree as the last child, keeping its local transform. For builders of
    // trees that are not in a scene yet.
    void AdoptChild(std::unique_ptr<SceneObject> child);

private:
    friend class Runtime;
    friend class Scene;
    friend class TreeBuilder;
    friend class TreeCloner;

    // positionMoves: the change may move this object (anything but its own turn or scaling).
    void MarkTransformDirty(bool positionMoves = true);
    void RefreshWorld() const;
    // Recomputes ActiveInHierarchy below here; components whose effective state changed are
    // appended to the lists (when given).
    void RefreshActiveInHierarchy(bool parentActive, std::vector<Component*>* turnedOn, std::vector<Component*>* turnedOff);
    void AttachTo(Scene* newScene, Runtime* newRuntime);
    std::unique_ptr<SceneObject> DetachChild(SceneObject& child);

    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyPending = false;
    bool dead = false;  // torn down; freed at the end of the frame
    uint64_t registration = 0;  // the runtime's number for it in its list of live objects (0: not listed)

    Scene* scene = nullptr;
    Runtime* runtime = nullptr;
    SceneObject* parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    uint32_t componentsVersion = 0;

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::One();
    // World transform, recomputed on demand after a change to this object or an ancestor.
    mutable Vector3 worldPosition;
    mutable Quaternion worldRotation;
    mutable Vector3 worldScale = Vector3::One();
    mutable bool worldDirty = true;
    bool watchMoves = false;
    uint32_t transformVersion = 0;
};

// ---- Templates ----

template <class T>
T* SceneObject::AddComponent() {
    return static_cast<T*>(AddComponent(ComponentType::Of<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components)
        if (!c->destroyPending)
            if (T* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> result;
    for (const auto& c : components)
        if (!c->destroyPending)
            if (T* t = ComponentCast<T>(c.get())) result.push_back(t);
    return result;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> result;
    const_cast<SceneObject*>(this)->ForEachInTree([&](SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy) return;
        for (const auto& c : o.components)
            if (!c->destroyPending)
                if (T* t = ComponentCast<T>(c.get())) result.push_back(t);
    });
    return result;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class F>
void SceneObject::ForEachInTree(F&& f) {
    f(*this);
    for (size_t i = 0; i < children.size(); ++i) children[i]->ForEachInTree(f);
}

template <class T>
T* Component::GetComponent() const {
    return host->GetComponent<T>();
}

namespace FieldDetail {
template <class T>
RefTarget PickFrom(SceneObject* object) {
    if constexpr (std::is_same_v<T, SceneObject>) {
        return {object, object};
    } else {
        for (size_t i = 0; i < object->ComponentCount(); ++i) {
            Component* c = object->ComponentAt(i);
            if (T* t = ComponentCast<T>(c)) return {t, c};
        }
        return {};
    }
}
}  // namespace FieldDetail

}  // namespace Engine
