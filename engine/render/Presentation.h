#pragma once
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeSystem.h"

namespace Engine {

// Whether anybody watches this runtime's picture. A headless run that nobody looks at (a long
// simulation, a benchmark) adds it asleep: work that only the picture shows then stops (the
// animators' bone poses, the grass's see-through fades and sway, particles), while everything the
// game's rules read goes on with the same timing (animation states, clip and action ends, who
// stands in the grass). Without it, as in a window and in the tests, all is kept up as if drawn.
//
// Add it before the scenes load: runtime.AddSystem<Presentation>().Asleep = true.
class Presentation : public RuntimeSystem {
public:
    bool Asleep = false;

    // True when `runtime` has a presentation and it sleeps.
    static bool IsAsleep(const Runtime& runtime) {
        const auto* presentation = runtime.GetSystem<Presentation>();
        return presentation && presentation->Asleep;
    }
};

}  // namespace Engine
