#pragma once
#include <memory>

#include "engine/core/FieldVisitor.h"

namespace Engine {

class SceneObject;
class Component;

// Deep copy of an object tree: objects, components and their declared fields. Handles that
// point into the original tree are redirected to the copy; the rest are kept. The copy is not
// in any scene and no handler has run on it.
class TreeCloner {
public:
    static std::unique_ptr<SceneObject> Clone(const SceneObject& original, CloneMap& map);
    static void CopyFields(Component& from, Component& to, const CloneMap& map);

private:
    static std::unique_ptr<SceneObject> CopyStructure(const SceneObject& original, CloneMap& map);
    static void CopyAllFields(const SceneObject& original, SceneObject& copy, const CloneMap& map);
};

}  // namespace Engine
