#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Attribution {

// Starts the install-attribution SDK at its first frame: the developer key, the SDK's own
// installation id as the customer user id, the application id, then the start with the key and
// the name of the object that receives the SDK's callbacks (all three are settings of
// Services.json). Once per run: a menu scene built again finds the SDK started and leaves it be.
class AttributionInit : public Engine::Component {
public:
    void Start() override;
};

}  // namespace Development::Attribution
