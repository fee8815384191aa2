/*
 * Waits out a delay, then sizes a square from a repeating countdown.
 */
#include "UI/PingPongScale.h"

#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace Development::UI {

void PingPongScale::Awake() { rect = Engine::Ref<Engine::RectTransform>(GetComponent<Engine::RectTransform>()); }

void PingPongScale::OnEnable() { StartRoutine(StartAfterDelay()); }

Engine::Routine PingPongScale::StartAfterDelay() {
    co_await Engine::WaitForSeconds(startDelay);
    startFlag = true;
}

void PingPongScale::Update() {
    if (!startFlag) return;
    // t starts at 0, so the first frame after the delay ends by setting it to 1; with
    // IncreaseValue 40, t = 0.75 gives 30 units.
    t -= GetRuntime().GetTime().DeltaTime();
    scale = Engine::Mathf::Lerp(0.0f, static_cast<float>(IncreaseValue), t);
    if (Engine::RectTransform* r = rect.Get()) r->SizeDelta = {scale, scale};
    if (t <= 0) t = 1;
}

THICKET_COMPONENT(PingPongScale)

}  // namespace Development::UI
