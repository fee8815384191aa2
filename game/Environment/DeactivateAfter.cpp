/*
 * Each activation starts a routine that waits for Seconds and then switches the host object off.
 */
#include "Environment/DeactivateAfter.h"

namespace Development::Environment {

void DeactivateAfter::OnEnable() { StartRoutine(Countdown()); }

Engine::Routine DeactivateAfter::Countdown() {
    co_await Engine::WaitForSeconds(Seconds);
    Host().SetActive(false);
}

THICKET_COMPONENT(DeactivateAfter)

}  // namespace Development::Environment
