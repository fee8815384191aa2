#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

class Runtime;
class Scene;
class SceneObject;

// Builds object trees from the JSON data files.
//
// An object entry:
//   { "name": "Bob", "tag": "Player", "layer": "Player", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] or s,
//     "components": [ { "type": "Character", "enabled": true, "<Field>": value, ... } ],
//     "children": [ ...entries... ] }
// An entry with "template": "Weapons\\Wesson" is a copy of that template; its other keys
// override the copy, and its "components" entries change the copy's first component of that type
// (or add one when it has none).
// Handle fields take "Child/Path" (from the file's root object, or from a scene's roots) or
// {"resource": "Path\\Name"} for a template, or null.
//
// An object entry or a component entry may carry "_about": a note for designers, never read.
// A template file holds one object entry; a scene file holds {"objects": [...]}.
// Any mistake throws DataError naming the file, the object path and the field; nothing of a
// failed file is kept.
class TreeBuilder {
public:
    static std::unique_ptr<SceneObject> LoadTemplate(Runtime& runtime, const std::filesystem::path& file);
    static std::unique_ptr<Scene> LoadScene(Runtime& runtime, const std::string& sceneName);
    static std::unique_ptr<Scene> LoadSceneFile(Runtime& runtime, const std::string& sceneName,
                                                const std::filesystem::path& file);
};

}  // namespace Engine
