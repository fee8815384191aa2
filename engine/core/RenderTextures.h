#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/math/Vector3.h"

namespace Engine {

class SceneObject;

// Pictures the graphics back-end draws for the interface to show, by name: what a camera with a
// target texture sees every frame, and still pictures of an object tree ("snapshots", for
// portraits) drawn once and kept for the whole run. An image whose sprite is such a name shows
// the picture.
//
// The window owns the GPU textures and publishes their handles here; this system only keeps
// names, handles and sizes. Without a window nothing publishes, HasGraphics() is false and
// snapshot requests are refused, so a run without a window never does GPU work.
class RenderTextures : public RuntimeSystem {
public:
    static RenderTextures& Of(Runtime& runtime) {
        if (auto* textures = runtime.GetSystem<RenderTextures>()) return *textures;
        return runtime.AddSystem<RenderTextures>();
    }

    struct Texture {
        unsigned handle = 0;  // the back-end's texture name
        int width = 0, height = 0;
        // Rows start at the bottom (as a GPU draws them); whoever shows it turns it upright.
        bool bottomUp = true;
    };
    struct Snapshot {
        std::string name;
        Ref<SceneObject> root;  // a template or a scene object; gone: nothing is drawn
        Vector3 viewDirection;  // from the tree's centre toward the eye
        int width = 0, height = 0;
    };

    // Set by the back-end while it can draw.
    bool HasGraphics() const { return graphics; }
    void SetGraphics(bool available) {
        graphics = available;
        if (!available) {
            textures.clear();
            pending.clear();
        }
    }

    const Texture* Find(std::string_view name) const {
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : &it->second;
    }
    void Publish(std::string_view name, Texture texture) {
        if (auto it = textures.find(name); it != textures.end())
            it->second = texture;
        else
            textures.emplace(std::string(name), texture);
    }

    // Queues one picture of `root` for the back-end's next drawing pass. Refused (false) without
    // graphics, for a size outside 1..2048 or a name already drawn or queued: a picture is drawn
    // once per name.
    bool RequestSnapshot(std::string name, const SceneObject& root, Vector3 viewDirection, int width, int height) {
        if (!graphics || width < 1 || height < 1 || width > 2048 || height > 2048 || IsKnown(name)) return false;
        pending.push_back({std::move(name), Ref<SceneObject>(const_cast<SceneObject*>(&root)), viewDirection, width, height});
        return true;
    }
    // Drawn, or queued to be drawn.
    bool IsKnown(std::string_view name) const {
        if (textures.find(name) != textures.end()) return true;
        for (const auto& s : pending)
            if (s.name == name) return true;
        return false;
    }
    // The back-end takes the queue in its drawing pass.
    std::vector<Snapshot>& PendingSnapshots() { return pending; }
    // Snapshots the back-end has drawn in this run.
    uint64_t SnapshotsDrawn() const { return snapshotsDrawn; }
    void CountSnapshotDrawn() { ++snapshotsDrawn; }

private:
    bool graphics = false;
    std::map<std::string, Texture, std::less<>> textures;
    std::vector<Snapshot> pending;
    uint64_t snapshotsDrawn = 0;
};

}  // namespace Engine
