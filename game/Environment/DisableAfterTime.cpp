/*
 * Enabling starts a routine that takes Time by value, waits that long and deactivates the host
 * object.
 */
#include "Environment/DisableAfterTime.h"

namespace Development::Environment {

void DisableAfterTime::OnEnable() { StartRoutine(Disable(Time)); }

Engine::Routine DisableAfterTime::Disable(float time) {
    co_await Engine::WaitForSeconds(time);
    Host().SetActive(false);
}

THICKET_COMPONENT(DisableAfterTime)

}  // namespace Development::Environment
