/*
 * Implements a tree of objects in which a parent owns its children and components, while the scene
 * owns the roots. Local transform values are the source of truth: setters store them and mark the
 * subtree dirty, and a later read recomputes the world values from the parents down. Changes to
 * tag, activation, parent or components are made here first and then reported to the runtime,
 * which an object outside a scene skips. Moving an object between parents passes its ownership
 * through a local unique_ptr, so the subtree is never without an owner.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace Engine {

SceneObject::SceneObject(std::string objectName) { name = std::move(objectName); }

SceneObject::~SceneObject() {
    ReleaseHandles();
    // Children and components go with us; they were already told (the runtime destroys trees
    // through Runtime::DestroyTreeNow), this only frees memory.
    for (auto& c : components) c->ReleaseHandles();
}

void SceneObject::SetTag(std::string value) {
    if (value == tag) return;
    std::string previous = std::exchange(tag, std::move(value));
    // Listed in the runtime (registration set): its searches by tag are told.
    if (runtime && registration && !dead) runtime->TagChanged(*this, previous);
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent) o = o->parent;
    return *o;
}

// Takes the first match at each level and never backtracks: with two children named "Arm",
// "Arm/Hand" is sought only under the first. An empty path gives this object, a trailing slash is
// ignored, and inactive children match too.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& c : current->children)
            if (c->name == part && !c->destroyPending) {
                next = c.get();
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

// An object counts as its own child here, which is how SetParent also refuses to put an object
// under itself.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent)
        if (o == &ancestor) return true;
    return false;
}

std::string SceneObject::Path() const {
    std::string result = name;
    for (const SceneObject* o = parent; o; o = o->parent) result = o->name + "/" + result;
    return result;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    // In a scene the runtime takes over, since components may need their handlers called;
    // elsewhere only the flags are recomputed, with null lists.
    if (runtime && scene)
        runtime->ActivationChanged(*this);
    else
        RefreshActiveInHierarchy(parent ? parent->activeInHierarchy : true, nullptr, nullptr);
}

// Recomputes the effective flag parent first. Enabled components go on a list only where that flag
// really flipped, so a child that is itself switched off adds nothing when its parent is turned
// on.
void SceneObject::RefreshActiveInHierarchy(bool parentActive, std::vector<Component*>* turnedOn,
                                           std::vector<Component*>* turnedOff) {
    const bool now = parentActive && activeSelf;
    if (now != activeInHierarchy) {
        activeInHierarchy = now;
        std::vector<Component*>* list = now ? turnedOn : turnedOff;
        if (list)
            for (auto& c : components)
                if (c->enabled) list->push_back(c.get());
    }
    for (auto& child : children) child->RefreshActiveInHierarchy(now, turnedOn, turnedOff);
}

void SceneObject::AttachTo(Scene* newScene, Runtime* newRuntime) {
    ForEachInTree([&](SceneObject& o) {
        o.scene = newScene;
        o.runtime = newRuntime;
    });
}

// Hands ownership to the caller, or returns null when the object is not a direct child. The scene
// and runtime pointers of the detached tree stay as they were.
std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject& child) {
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    children.erase(it);
    owned->parent = nullptr;
    return owned;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose has to be read before the parent link changes, because afterwards it would be
    // computed from the new parent.
    const Vector3 pos = Position();
    const Quaternion rot = Rotation();
    const Vector3 scl = LossyScale();

    std::unique_ptr<SceneObject> self;
    if (parent) {
        self = parent->DetachChild(*this);
    } else if (scene) {
        auto& roots = scene->roots;
        auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == this; });
        if (it != roots.end()) {
            self = std::move(*it);
            roots.erase(it);
        }
    }
    if (!self) return;  // a root template is owned by the store and cannot move

    if (newParent) {
        parent = newParent;
        if (newParent->scene != scene) AttachTo(newParent->scene, newParent->runtime);
        newParent->children.push_back(std::move(self));
    } else {
        parent = nullptr;
        if (scene) scene->roots.push_back(std::move(self));
    }
    // Works back to local values under the new parent. A world scale of 6 under a parent scale of
    // 2 becomes a local 3; on an axis where the parent's scale is 0, the world scale is stored
    // unchanged.
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
        SetLocalScale({parentScale.x != 0 ? scl.x / parentScale.x : scl.x,
                       parentScale.y != 0 ? scl.y / parentScale.y : scl.y,
                       parentScale.z != 0 ? scl.z / parentScale.z : scl.z});
    } else {
        // The local values are untouched, but the cached world values still belong to the old
        // parent.
        MarkTransformDirty();
    }
    // Told last, when links, ownership and transform are all in place, because the new parent may
    // differ in activity.
    if (runtime && scene) runtime->ActivationChanged(*this);
}

// Takes over a detached tree without reporting activation: the null lists mean that just the flags
// are brought in line with this parent.
void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
    child->parent = this;
    child->AttachTo(scene, runtime);
    child->activeInHierarchy = !child->activeSelf;
    child->RefreshActiveInHierarchy(activeInHierarchy, nullptr, nullptr);
    child->MarkTransformDirty();
    children.push_back(std::move(child));
}

// ---- Transform ----

void SceneObject::MarkTransformDirty(bool positionMoves) {
    // Counted before the early return: a turn may have left this object dirty already. A
    // watching descendant below a dirty child was counted when that child became dirty, and has
    // not been read since.
    if (positionMoves && watchMoves && runtime) runtime->NoteWatchedMove();
    // The same holds for the version (see TransformVersion).
    ++transformVersion;
    // A clean object has clean ancestors (a refresh refreshes its parents first), so below a
    // dirty object everything is dirty already.
    if (worldDirty) return;
    worldDirty = true;
    // Passes true even when this object only turned or scaled, since either one shifts the world
    // position of its children.
    for (auto& c : children) c->MarkTransformDirty(true);
}

void SceneObject::RefreshWorld() const {
    if (!worldDirty) return;
    if (parent) {
        parent->RefreshWorld();
        worldRotation = parent->worldRotation * localRotation;
        worldScale = Vector3::Scale(parent->worldScale, localScale);
        // With a parent at x = 10, scale 2 and no rotation, a local x of 1 lands at 10 + 2 * 1 =
        // 12.
        worldPosition = parent->worldPosition + parent->worldRotation * Vector3::Scale(parent->worldScale, localPosition);
    } else {
        worldRotation = localRotation;
        worldScale = localScale;
        worldPosition = localPosition;
    }
    worldDirty = false;
}

void SceneObject::SetLocalPosition(Vector3 value) {
    localPosition = value;
    MarkTransformDirty();
}
void SceneObject::SetLocalRotation(Quaternion value) {
    localRotation = value.Normalized();
    // Turning or scaling leaves the object's own world position alone, so it is not counted as a
    // watched move itself.
    MarkTransformDirty(false);
}
void SceneObject::SetLocalScale(Vector3 value) {
    localScale = value;
    MarkTransformDirty(false);
}

void SceneObject::SetPosition(Vector3 value) {
    if (parent)
        SetLocalPosition(parent->InverseTransformPoint(value));
    else
        SetLocalPosition(value);
}

void SceneObject::SetRotation(Quaternion value) {
    // World rotation is parent * local, so the parent's inverse is applied from the left.
    if (parent)
        SetLocalRotation(parent->Rotation().Inverse() * value);
    else
        SetLocalRotation(value);
}

void SceneObject::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

void SceneObject::LookAt(Vector3 worldPoint, Vector3 up) {
    const Vector3 dir = worldPoint - Position();
    // A point closer than about 0.00001 units gives no usable direction, so the rotation is kept.
    if (dir.SqrMagnitude() > 1e-10f) SetRotation(Quaternion::LookRotation(dir, up));
}

Vector3 SceneObject::TransformPoint(Vector3 local) const {
    RefreshWorld();
    return worldPosition + worldRotation * Vector3::Scale(worldScale, local);
}

// Undoes TransformPoint in reverse order: offset, rotation, then scale. An axis scaled to 0 cannot
// be undone and yields 0 instead of a division by zero.
Vector3 SceneObject::InverseTransformPoint(Vector3 world) const {
    RefreshWorld();
    const Vector3 v = worldRotation.Inverse() * (world - worldPosition);
    return {worldScale.x != 0 ? v.x / worldScale.x : 0, worldScale.y != 0 ? v.y / worldScale.y : 0,
            worldScale.z != 0 ? v.z / worldScale.z : 0};
}

// ---- Components ----

Component* SceneObject::AddComponent(const ComponentType& type) {
    std::unique_ptr<Component> c = type.Create();
    if (!c) throw std::logic_error("component type '" + type.Name() + "' cannot be created");
    // Host, type and list entry are set before the runtime hears of the component, as its handlers
    // may run during that call. The raw pointer stays valid when the vector grows, because only
    // the owning pointers move.
    c->host = this;
    c->type = &type;
    Component* raw = c.get();
    components.push_back(std::move(c));
    ++componentsVersion;
    if (runtime && scene) runtime->ComponentAdded(*raw);
    return raw;
}

}  // namespace Engine
