#include "Managers/LoadingPanelCanvas.h"

#include "engine/core/Runtime.h"

namespace Development::Managers {

void LoadingPanelCanvas::Start() {
    if (instance && instance.Get() != this) {
        // Out of sight at once: the copy that comes with a reloaded menu scene would otherwise
        // cover the start screen for the one frame before it is gone.
        Host().SetActive(false);
        GetRuntime().Destroy(Host());
        return;
    }
    instance = this;
    GetRuntime().DontDestroyOnLoad(Host());
}

THICKET_COMPONENT(LoadingPanelCanvas)

}  // namespace Development::Managers
