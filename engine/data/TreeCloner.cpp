/*
 * Copies an object tree in two passes over the same original. CopyStructure builds bare objects
 * and components and records each copied original with its copy in the CloneMap; CopyAllFields
 * then walks the original again and copies the declared fields through that map. The field pass
 * has to wait for the finished map, since a handle may point to any object in the tree.
 */
#include "engine/data/TreeCloner.h"

#include "engine/core/SceneObject.h"

namespace Engine {

namespace {

struct FieldList final : FieldVisitor {
    std::vector<std::pair<void*, const FieldOps*>>* fields;
    // Keeps the address of ops, so the FieldOps must outlive the visit, at least until CopyFields
    // has used it.
    void Visit(const char*, void* field, const FieldOps& ops) override { fields->emplace_back(field, &ops); }
};

// Reused between clones; cloning is never re-entered.
std::vector<std::pair<void*, const FieldOps*>> sourceFields, targetFields;

}  // namespace

std::unique_ptr<SceneObject> TreeCloner::Clone(const SceneObject& original, CloneMap& map) {
    auto copy = CopyStructure(original, map);
    CopyAllFields(original, *copy, map);
    return copy;
}

std::unique_ptr<SceneObject> TreeCloner::CopyStructure(const SceneObject& original, CloneMap& map) {
    auto copy = std::make_unique<SceneObject>(original.Name());
    copy->tag = original.tag;
    copy->layer = original.layer;
    copy->activeSelf = original.activeSelf;
    copy->activeInHierarchy = original.activeSelf;
    copy->localPosition = original.localPosition;
    copy->localRotation = original.localRotation;
    copy->localScale = original.localScale;
    copy->runtime = original.runtime;
    map[&original] = copy.get();
    for (const auto& c : original.components) {
        // Whatever is pending destruction or dead gets neither a copy nor a map entry.
        if (c->destroyPending || c->dead) continue;
        std::unique_ptr<Component> cc = c->Type().Create();
        cc->host = copy.get();
        cc->type = &c->Type();
        cc->enabled = c->enabled;
        map[c.get()] = cc.get();
        // Moving the unique_ptr leaves the component where it is, so the raw pointer just put in
        // the map stays valid.
        copy->components.push_back(std::move(cc));
        ++copy->componentsVersion;
    }
    for (const auto& child : original.children) {
        if (child->destroyPending || child->dead) continue;
        auto cc = CopyStructure(*child, map);
        cc->parent = copy.get();
        copy->children.push_back(std::move(cc));
    }
    return copy;
}

void TreeCloner::CopyAllFields(const SceneObject& original, SceneObject& /*copy*/, const CloneMap& map) {
    for (const auto& c : original.components) {
        const auto it = map.find(c.get());
        if (it == map.end()) continue;
        CopyFields(*c, *static_cast<Component*>(it->second), map);
    }
    for (const auto& child : original.children) {
        const auto it = map.find(child.get());
        // A child skipped by CopyStructure has no entry, so its whole subtree is passed over here
        // too.
        if (it == map.end()) continue;
        CopyAllFields(*child, *static_cast<SceneObject*>(it->second), map);
    }
}

void TreeCloner::CopyFields(Component& from, Component& to, const CloneMap& map) {
    // Pairs left from the previous component would put the two lists out of step.
    sourceFields.clear();
    targetFields.clear();
    FieldList s, t;
    s.fields = &sourceFields;
    t.fields = &targetFields;
    from.VisitFields(s);
    to.VisitFields(t);
    // Same type, same declaration: the lists line up one to one.
    for (size_t i = 0; i < sourceFields.size() && i < targetFields.size(); ++i)
        sourceFields[i].second->copy(targetFields[i].first, sourceFields[i].first, map);
}

}  // namespace Engine
