// Cost of building the frame's draw list, as ratios measured side by side in one run:
//   - per object with 2000 objects against 200 (the build should scale linearly),
//   - 200 see-through objects (sorted back to front) against 200 opaque ones,
//   - a frame of 200 animated, looping-particle objects against the same objects standing still.
// Each pair is timed in alternation several times and the medians are compared.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Renderer.h"

using namespace Engine;

namespace {

struct BenchScene {
    Runtime runtime;
    Renderer& renderer;
    explicit BenchScene(int objects, bool transparent, bool animated)
        : runtime(RuntimeOptions{}), renderer(runtime.AddSystem<Renderer>(runtime)) {
        SceneObject& cam = runtime.CreateObject("Camera");
        cam.SetPosition({0, 40, -40});
        cam.LookAt({0, 0, 0});
        cam.AddComponent<Camera>()->FarClip = 1000;
        runtime.CreateObject("Sun").AddComponent<Light>();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(objects))));
        for (int i = 0; i < objects; ++i) {
            SceneObject& o = runtime.CreateObject("Prop");
            o.SetPosition({static_cast<float>(i % side) - side / 2.0f, 0, static_cast<float>(i / side) - side / 2.0f});
            SceneObject& body = runtime.CreateObject("Body", &o);
            auto* r = body.AddComponent<MeshRenderer>();
            r->Mesh = static_cast<MeshKind>(i % 8);
            if (transparent) r->Material.SetFloat("_Transparency", 0.5f);
            if (animated) {
                auto* animator = o.AddComponent<Animator>();
                animator->SetOverrideSet("MachineGun");
                animator->SetFloat("Move", 1.0f);
                if (i % 10 == 0) {
                    auto* burst = o.AddComponent<ParticleBurst>();
                    burst->Loop = true;
                    burst->Play();
                }
            }
        }
        for (int i = 0; i < 30; ++i) Frame();
    }
    void Frame() {
        runtime.Frame(1.0f / 60.0f);
        renderer.BuildDrawList();
    }
};

double Seconds(const std::function<void()>& work, int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median ratio of b's time to a's over alternating rounds.
double Ratio(const std::function<void()>& a, const std::function<void()>& b, int repeatsA, int repeatsB) {
    std::vector<double> ratios;
    for (int round = 0; round < 7; ++round) {
        const double ta = Seconds(a, repeatsA) / repeatsA;
        const double tb = Seconds(b, repeatsB) / repeatsB;
        ratios.push_back(tb / ta);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

}  // namespace

int main() {
    BenchScene small(200, false, false), large(2000, false, false), glass(200, true, false);
    BenchScene still(200, false, false), moving(200, false, true);
    const double scaling = Ratio([&] { small.renderer.BuildDrawList(); }, [&] { large.renderer.BuildDrawList(); }, 400, 40);
    std::printf("draw list, 2000 objects / 200 objects: %.2f (10 = linear)\n", scaling);
    const double sorting = Ratio([&] { small.renderer.BuildDrawList(); }, [&] { glass.renderer.BuildDrawList(); }, 400, 400);
    std::printf("draw list, 200 see-through / 200 opaque objects: %.2f\n", sorting);
    const double animation = Ratio([&] { still.Frame(); }, [&] { moving.Frame(); }, 100, 100);
    std::printf("frame with draw list, 200 animated objects / 200 still ones: %.2f\n", animation);
    return 0;
}
