#include "Managers/LoadingPanelCanvas.h"

#include "engine/core/Runtime.h"

namespace Development::Managers {

void LoadingPanelCanvas::Start() {
    if (instance && instance.Get() != this) {
        GetRuntime().Destroy(Host());
        return;
    }
    instance = this;
    GetRuntime().DontDestroyOnLoad(Host());
}

THICKET_COMPONENT(LoadingPanelCanvas)

}  // namespace Development::Managers
