/*
 * Turns parsed JSON into object trees in two passes over one document. BuildObject first creates
 * the objects depth first, sets their tag, layer, activity and transform, adds their components
 * and queues each component entry; ReadAllFields then works through the queue and fills in the
 * component fields. The split lets a field refer to an object that comes later in the file.
 * Between the passes the loaders put the file's root or the scene into the shared context, and
 * they keep the document alive throughout because the queue points into it.
 */
#include "engine/data/TreeBuilder.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "engine/core/Exceptions.h"
#include "engine/core/ReadContext.h"
#include "engine/core/Runtime.h"
#include "engine/data/TreeCloner.h"

namespace Engine {

using nlohmann::json;

namespace {

// A component entry waiting for the second pass. The path is stored with it because the context
// has moved on to other objects by then.
struct PendingFields {
    Component* component;
    const json* values;
    std::string objectPath;
};

// Collects a component's fields into a list, so that JSON keys can be matched by name. It holds
// raw field addresses and is therefore built afresh for each component.
struct FieldIndex final : FieldVisitor {
    std::vector<std::tuple<const char*, void*, const FieldOps*>> fields;
    void Visit(const char* name, void* field, const FieldOps& ops) override { fields.emplace_back(name, field, &ops); }
};

json ParseFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string() + ": cannot open the file");
    try {
        return json::parse(in);
    } catch (const json::parse_error& e) {
        // Rethrown as DataError, so a syntax mistake reaches the caller as the same type as other
        // data mistakes, with the file named.
        throw DataError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

}  // namespace

// Does the work for one file.
class TreeBuilderPass {
public:
    TreeBuilderPass(Runtime& rt, std::string fileName) : runtime(rt) {
        context.runtime = &rt;
        context.file = std::move(fileName);
    }

    std::unique_ptr<SceneObject> BuildObject(const json& entry, const std::string& parentPath);
    void ReadAllFields();

    ReadContext context;

private:
    void ApplyObjectKeys(SceneObject& object, const json& entry, bool isInstance);
    void AddComponents(SceneObject& object, const json& list, bool isInstance, const std::string& path);
    float Number(const json& v, const char* what);
    Vector3 Vector(const json& v, const char* what);

    Runtime& runtime;
    std::vector<PendingFields> pending;
};

float TreeBuilderPass::Number(const json& v, const char* what) {
    if (!v.is_number()) context.Fail(std::string("'") + what + "' must be a number");
    return v.get<float>();
}

Vector3 TreeBuilderPass::Vector(const json& v, const char* what) {
    // Must come before the indexing below: operator[] on a const json array does not check bounds.
    if (!v.is_array() || v.size() != 3) context.Fail(std::string("'") + what + "' must be [x, y, z]");
    return {Number(v[0], what), Number(v[1], what), Number(v[2], what)};
}

std::unique_ptr<SceneObject> TreeBuilderPass::BuildObject(const json& entry, const std::string& parentPath) {
    if (!entry.is_object()) {
        context.objectPath = parentPath;
        context.Fail("an object entry must be a JSON object");
    }
    std::unique_ptr<SceneObject> object;
    const bool isInstance = entry.contains("template");
    // A name that is not text counts as missing: a plain object then fails, while a template copy
    // keeps the name it was cloned with.
    std::string name = entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : "";
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    context.objectPath = path;
    context.component.clear();
    context.field.clear();

    if (isInstance) {
        if (!entry["template"].is_string()) context.Fail("'template' must be a resource path");
        const std::string resource = entry["template"].get<std::string>();
        SceneObject* original = runtime.Resources().LoadTemplate(resource);
        context.objectPath = path;
        if (!original) context.Fail("the template '" + resource + "' could not be loaded");
        CloneMap map;
        object = TreeCloner::Clone(*original, map);
        if (name.empty()) name = object->Name();
    } else {
        if (name.empty()) context.Fail("an object needs a 'name'");
        object = std::make_unique<SceneObject>(name);
    }
    object->SetName(name);
    // Built again because the name may have come from the template: for a nameless entry under
    // "Bob" whose copy is called "Wesson", the path goes from "Bob/" to "Bob/Wesson".
    const std::string fullPath = parentPath.empty() ? name : parentPath + "/" + name;
    context.objectPath = fullPath;
    ApplyObjectKeys(*object, entry, isInstance);
    if (entry.contains("components")) AddComponents(*object, entry["components"], isInstance, fullPath);
    if (entry.contains("children")) {
        const json& children = entry["children"];
        if (!children.is_array()) context.Fail("'children' must be a list");
        // Children listed on a template copy are added after those it already has; they are not
        // matched to them by name.
        for (const json& child : children) object->AdoptChild(BuildObject(child, fullPath));
    }
    return object;
}

void TreeBuilderPass::ApplyObjectKeys(SceneObject& object, const json& entry, bool isInstance) {
    // "_about" is the designer's note on an object; it is not read.
    static const std::set<std::string> known{"name",     "template", "tag",   "layer",      "active",  "position",
                                             "rotation", "scale",    "_about", "components", "children"};
    // Done before any key is applied, so a misspelt key such as "postion" fails the load instead
    // of being silently ignored.
    for (const auto& [key, value] : entry.items())
        if (!known.count(key)) context.Fail("unknown key '" + key + "'");
    (void)isInstance;
    if (entry.contains("tag")) {
        if (!entry["tag"].is_string()) context.Fail("'tag' must be a text");
        object.SetTag(entry["tag"].get<std::string>());
    }
    if (entry.contains("layer")) {
        const json& l = entry["layer"];
        // Stays -1 for a value that is neither text nor an integer, so the range check below
        // rejects it too.
        int layer = -1;
        if (l.is_string()) layer = runtime.GetLayers().NameToLayer(l.get<std::string>());
        else if (l.is_number_integer()) layer = l.get<int>();
        if (layer < 0 || layer >= Layers::Count) context.Fail("unknown layer " + l.dump());
        object.SetLayer(layer);
    }
    if (entry.contains("active")) {
        if (!entry["active"].is_boolean()) context.Fail("'active' must be true or false");
        object.SetActive(entry["active"].get<bool>());
    }
    if (entry.contains("position")) object.SetLocalPosition(Vector(entry["position"], "position"));
    if (entry.contains("rotation")) object.SetLocalEulerAngles(Vector(entry["rotation"], "rotation"));
    if (entry.contains("scale")) {
        const json& s = entry["scale"];
        // A single number scales all axes alike: 2 becomes (2, 2, 2).
        if (s.is_number()) {
            const float k = s.get<float>();
            object.SetLocalScale({k, k, k});
        } else {
            object.SetLocalScale(Vector(s, "scale"));
        }
    }
}

void TreeBuilderPass::AddComponents(SceneObject& object, const json& list, bool isInstance, const std::string& path) {
    if (!list.is_array()) context.Fail("'components' must be a list");
    for (const json& entry : list) {
        context.objectPath = path;
        context.component.clear();
        context.field.clear();
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            context.Fail("each component needs a \"type\"");
        const std::string typeName = entry["type"].get<std::string>();
        context.component = typeName;
        const ComponentType* type = ComponentType::Find(typeName);
        if (!type) context.Fail("unknown component type");
        Component* component = nullptr;
        // Only a template copy looks for an existing component, and the type must be exactly the
        // same. Two entries of one type therefore both change the copy's first such component, the
        // later entry winning where they overlap; on a plain object each entry adds its own.
        if (isInstance) {
            for (size_t i = 0; i < object.ComponentCount(); ++i)
                if (&object.ComponentAt(i)->Type() == type) {
                    component = object.ComponentAt(i);
                    break;
                }
        }
        if (!component) component = object.AddComponent(*type);
        if (entry.contains("enabled")) {
            if (!entry["enabled"].is_boolean()) context.Fail("'enabled' must be true or false");
            component->SetEnabled(entry["enabled"].get<bool>());
        }
        // Both pointers stay good until the second pass: components are held by unique_ptr, so
        // moving the tree under a parent does not move them, and the entry belongs to the caller's
        // document.
        pending.push_back({component, &entry, path});
    }
}

// Call once, after the whole tree is built and the context has its file root or scene. The queue
// is in build order, an object's own components before those of its listed children.
void TreeBuilderPass::ReadAllFields() {
    for (const PendingFields& p : pending) {
        context.objectPath = p.objectPath;
        context.component = p.component->Type().Name();
        context.field.clear();
        FieldIndex index;
        p.component->VisitFields(index);
        for (const auto& [key, value] : p.values->items()) {
            // The first pass has dealt with "type" and "enabled", and "_about" is a note; other
            // keys must match a field.
            if (key == "type" || key == "enabled" || key == "_about") continue;
            context.field = key;
            bool found = false;
            for (auto& [name, field, ops] : index.fields)
                if (key == name) {
                    ops->read(field, value, context);
                    found = true;
                    break;
                }
            if (!found) context.Fail("no such field");
        }
    }
    context.field.clear();
}

std::unique_ptr<SceneObject> TreeBuilder::LoadTemplate(Runtime& runtime, const std::filesystem::path& file) {
    const json doc = ParseFile(file);
    TreeBuilderPass pass(runtime, file.string());
    auto root = pass.BuildObject(doc, "");
    // Set before the fields are read, since handle paths in a template file start from this
    // object.
    pass.context.fileRoot = root.get();
    pass.ReadAllFields();
    return root;
}

std::unique_ptr<Scene> TreeBuilder::LoadScene(Runtime& runtime, const std::string& sceneName) {
    return LoadSceneFile(runtime, sceneName, runtime.DataDir() / "Scenes" / (sceneName + ".json"));
}

std::unique_ptr<Scene> TreeBuilder::LoadSceneFile(Runtime& runtime, const std::string& sceneName,
                                                  const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code overload, a path that cannot be examined is reported as a missing scene
    // instead of throwing a filesystem error.
    if (!std::filesystem::exists(file, ec)) throw DataError(file.string() + ": there is no such scene");
    const json doc = ParseFile(file);
    TreeBuilderPass pass(runtime, file.string());
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        pass.context.Fail("a scene file needs an \"objects\" list");
    auto scene = std::make_unique<Scene>(sceneName);
    // All roots join the scene before any field is read, so a handle under one root can name an
    // object under another.
    for (const json& entry : doc["objects"]) scene->AdoptRoot(pass.BuildObject(entry, ""));
    pass.context.scene = scene.get();
    pass.ReadAllFields();
    return scene;
}

}  // namespace Engine
