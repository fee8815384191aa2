#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Text;
}

namespace Development::UI {

// One label and value row of the statistics list.
class StatisticsValue : public Engine::Component {
public:
    Engine::Ref<Engine::Text> Label;
    Engine::Ref<Engine::Text> Value;

    void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Development::UI
