#pragma once
#include <string>
#include <string_view>

namespace Engine {

class Runtime;
class Scene;
class SceneObject;

// Where a data-file read is, so a failure can name the file, the object path and the field;
// and how handles in that file are resolved.
class ReadContext {
public:
    Runtime* runtime = nullptr;
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;
    // Handles with a "path" are resolved from here: a template's root, or a scene's roots.
    SceneObject* fileRoot = nullptr;
    const Scene* scene = nullptr;

    [[noreturn]] void Fail(std::string_view message) const;
    std::string Where() const;
    SceneObject* ResolvePath(std::string_view path) const;
};

}  // namespace Engine
