/*
 * Exposes a row's two texts as fields, which StatisticsUi fills in.
 */
#include "UI/StatisticsValue.h"

#include "engine/ui/Text.h"

namespace Development::UI {

void StatisticsValue::VisitFields(Engine::FieldVisitor& v) {
    v("Label", Label);
    v("Value", Value);
}

THICKET_COMPONENT(StatisticsValue)

}  // namespace Development::UI
