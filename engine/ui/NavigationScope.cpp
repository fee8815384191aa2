/*
 * Names the two button references for a field visitor; OnBack and LastFocus are left out.
 */
#include "engine/ui/NavigationScope.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace Engine {

void NavigationScope::VisitFields(FieldVisitor& v) {
    v("DefaultButton", DefaultButton);
    v("BackButton", BackButton);
}

THICKET_COMPONENT(NavigationScope)

}  // namespace Engine
