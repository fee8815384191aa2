/*
 * Turns its object by a fixed z step on every update.
 */
#include "UI/LoadingIndicator.h"

namespace Development::UI {

void LoadingIndicator::Update() { Host().Rotate({0, 0, -Speed}); }

THICKET_COMPONENT(LoadingIndicator)

}  // namespace Development::UI
