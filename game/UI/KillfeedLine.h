#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Text;
}

namespace Development::UI {

// One line of the killfeed: who killed whom.
class KillfeedLine : public Engine::Component {
public:
    Engine::Ref<Engine::Text> KillerName;
    Engine::Ref<Engine::Text> VictimName;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("KillerName", KillerName);
        v("VictimName", VictimName);
    }
};

}  // namespace Development::UI
