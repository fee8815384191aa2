/*
 * Visits every argument value whatever Argument selects, so the unused ones reach the visitor too.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/core/SceneObject.h"

namespace Engine {

void PersistentCall::VisitFields(FieldVisitor& v) {
    v("Target", Target);
    v("Component", Component);
    v("Method", Method);
    v("Argument", Argument);
    v("Bool", Bool);
    v("Int", Int);
    v("Float", Float);
    v("String", String);
}

}  // namespace Engine
