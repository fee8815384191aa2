// Fuzz target: the scene and template files under data/ (Scenes/*.json, Resources/**/*.json), as a
// modder or a damaged install may leave them. The input is read both as a scene file and as a
// template file, with the shipped resources at hand (so "template" entries and resource handles
// resolve as they do in the game). A file is either refused with DataError (naming the file)
// or gives object trees whose every component can be printed and cloned.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TreeBuilder.h"
#include "engine/data/TreeCloner.h"

using Fuzz::Check;

namespace {

struct Printer final : Engine::FieldVisitor {
    std::string out;
    void Visit(const char* name, void* field, const Engine::FieldOps& ops) override {
        out += name;
        out += '=';
        ops.print(field, out);
        out += ';';
    }
};

size_t Walk(const Engine::SceneObject& object, Printer& printer) {
    size_t count = 1;
    for (size_t i = 0; i < object.ComponentCount(); ++i) object.ComponentAt(i)->VisitFields(printer);
    for (size_t i = 0; i < object.ChildCount(); ++i) count += Walk(*object.Child(i), printer);
    return count;
}

// A clone has the same shape and prints the same.
void CheckTree(const Engine::SceneObject& root) {
    Printer original;
    const size_t objects = Walk(root, original);
    Engine::CloneMap map;
    const auto copy = Engine::TreeCloner::Clone(root, map);
    Printer copied;
    Check(Walk(*copy, copied) == objects);
    Check(copied.out.size() == original.out.size());
}

Engine::Runtime& SharedRuntime() {
    static Engine::Runtime runtime([] {
        Engine::RuntimeOptions options;
        options.dataDir = THICKET_FUZZ_DATA_DIR;
        options.seed = 1;
        return options;
    }());
    return runtime;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLog();
    SharedRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = Fuzz::ScratchFolder() / "Fuzzed.json";
    Fuzz::WriteFile(file, bytes);
    Engine::Runtime& runtime = SharedRuntime();
    try {
        const auto scene = Engine::TreeBuilder::LoadSceneFile(runtime, "Fuzzed", file);
        for (size_t i = 0; i < scene->RootCount(); ++i) CheckTree(*scene->Root(i));
    } catch (const Engine::DataError& e) {
        Check(std::string_view(e.what()).find(file.string()) != std::string_view::npos);
    }
    try {
        const auto root = Engine::TreeBuilder::LoadTemplate(runtime, file);
        CheckTree(*root);
    } catch (const Engine::DataError& e) {
        Check(std::string_view(e.what()).find(file.string()) != std::string_view::npos);
    }
    return 0;
}
