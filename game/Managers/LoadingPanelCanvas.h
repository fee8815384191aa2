#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Managers {

// Keeps the loading panel's canvas alive across scene switches: the first one registers and
// survives; the copy that comes with every later menu scene removes its own object.
class LoadingPanelCanvas : public Engine::Component {
public:
    static LoadingPanelCanvas* Instance() { return instance.Get(); }

    void Start() override;

private:
    static inline Engine::Ref<LoadingPanelCanvas> instance;
};

}  // namespace Development::Managers
