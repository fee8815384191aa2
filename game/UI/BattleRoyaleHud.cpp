/*
 * Polls the match each frame and rewrites a text only when its content would change. Awake hides
 * the panel and finds the room manager; Update then waits for the current room and, by its mode,
 * either shows the panel or switches this component off. From there it refreshes the alive count,
 * the zone line and the arrow. Search fetches the zone manager and camera later, so the zone line
 * and arrow cope with either still missing. The shown* fields hold the last written values, and
 * both text lines share the scratch buffer.
 */
#include "UI/BattleRoyaleHud.h"

#include <algorithm>
#include <cmath>

#include "Character/Character.h"
#include "Environment/ZoneManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace Development::UI {

using Environment::ZoneManager;

void BattleRoyaleHud::VisitFields(Engine::FieldVisitor& v) {
    v("Root", Root);
    v("AliveText", AliveText);
    v("ZoneText", ZoneText);
    v("Arrow", Arrow);
    v("EdgeMargin", EdgeMargin);
}

int BattleRoyaleHud::WholeSecondsLeft(float seconds) {
    // Negated so that NaN also gives 0. Above that 4.2 gives 5 and exactly 4.0 gives 4, so 0
    // appears only once the time has run out.
    if (!(seconds > 0.0f)) return 0;
    const float up = std::ceil(seconds);
    // As a float 2147483647 rounds to 2147483648, so values from there up, infinity included, are
    // clamped before a cast that would be undefined.
    return up >= 2147483647.0f ? 2147483647 : static_cast<int>(up);
}

// Before the shrink the line counts down to the shrink itself: the calm and the pause after a
// zone settled are followed by the announcement, whose length is known.
void BattleRoyaleHud::FormatZone(int phase, float secondsToChange, std::string& out) {
    out.clear();
    switch (static_cast<ZoneManager::Phase>(phase)) {
        case ZoneManager::Phase::WaitingForStart: return;
        case ZoneManager::Phase::Calm:
        case ZoneManager::Phase::Settled:
            secondsToChange += ZoneManager::AnnounceSeconds;
            [[fallthrough]];
        case ZoneManager::Phase::Announced:
            out = "Zone shrinks in ";
            out += std::to_string(WholeSecondsLeft(secondsToChange));
            out += " s";
            return;
        case ZoneManager::Phase::Shrinking: out = "Zone shrinking!"; return;
        case ZoneManager::Phase::Done: out = "No safe ground left"; return;
    }
}

void BattleRoyaleHud::Awake() {
    roomManager = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>());
    canvas = Engine::Ref<Engine::Canvas>(Host().GetComponentInParent<Engine::Canvas>());
    if (Root) Root->SetActive(false);
}

// The zone manager is cloned by the room at its first frame, the camera rig with the player:
// both are looked for once a second until found, never every frame.
bool BattleRoyaleHud::Search() {
    const double now = GetRuntime().GetTime().TimeSinceStart();
    if (now < nextSearch) return false;
    nextSearch = now + 1.0;
    if (!zoneManager) zoneManager = Engine::Ref<ZoneManager>(GetRuntime().FindObjectOfType<ZoneManager>());
    // A camera that is found but inactive is replaced too, so the arrow recovers after a camera
    // switch.
    if (!camera || !camera->IsActiveAndEnabled()) camera = Engine::Ref<Engine::Camera>(Engine::Camera::Main(GetRuntime()));
    return true;
}

void BattleRoyaleHud::Update() {
    if (!roomManager) return;
    if (!modeKnown) {
        const Room::Room* room = roomManager->CurrentRoom();
        if (!room) return;
        // The mode is read once, from the first room seen; until then every frame asks again.
        modeKnown = true;
        if (room->RoomMode != Room::RoomMode::BattleRoyale) {
            SetEnabled(false);
            return;
        }
        if (Root) Root->SetActive(true);
    }
    if (!zoneManager || !camera || !camera->IsActiveAndEnabled()) Search();
    UpdateAlive();
    UpdateZone();
    UpdateArrow();
}

void BattleRoyaleHud::UpdateAlive() {
    int alive = 0;
    for (const auto& c : roomManager->Characters)
        if (c && !c->IsDead) ++alive;
    // shownAlive starts at -1, so even a first count of 0 gets written.
    if (alive == shownAlive || !AliveText) return;
    shownAlive = alive;
    scratch = "Alive ";
    scratch += std::to_string(alive);
    AliveText->SetText(scratch);
}

void BattleRoyaleHud::UpdateZone() {
    if (!ZoneText) return;
    const int phase = zoneManager ? static_cast<int>(zoneManager->CurrentPhase()) : 0;
    const float seconds = zoneManager ? zoneManager->SecondsUntilNextChange() : 0.0f;
    const bool counting = phase == static_cast<int>(ZoneManager::Phase::Calm) ||
                          phase == static_cast<int>(ZoneManager::Phase::Announced) ||
                          phase == static_cast<int>(ZoneManager::Phase::Settled);
    // Must add the same announcement time as FormatZone, or the text would change at the wrong
    // moments. Phases without a countdown use -1 and are written once on entry. While Announced,
    // 4.2 and 4.1 both give 5, so the text is left alone until 4.0 gives 4.
    const int whole = counting ? WholeSecondsLeft(seconds + (phase == static_cast<int>(ZoneManager::Phase::Announced)
                                                                 ? 0.0f
                                                                 : ZoneManager::AnnounceSeconds))
                               : -1;
    if (phase == shownPhase && whole == shownSeconds) return;
    shownPhase = phase;
    shownSeconds = whole;
    FormatZone(phase, seconds, scratch);
    ZoneText->SetText(scratch);
}

// The safe ring counts as on screen when the box around its four outermost points (projected)
// meets the screen; otherwise the arrow stands at the screen's edge on the line from the middle
// of the screen toward the ring's centre.
void BattleRoyaleHud::UpdateArrow() {
    if (!Arrow) return;
    bool show = false;
    const auto* ui = GetRuntime().GetSystem<Engine::UiSystem>();
    const ZoneManager* zones = zoneManager.Get();
    const Engine::Camera* view = camera.Get();
    const bool zoneUp = zones && zones->CurrentPhase() != ZoneManager::Phase::WaitingForStart;
    Engine::Vector2 direction;
    if (ui && zoneUp && view && view->IsActiveAndEnabled()) {
        const float w = static_cast<float>(ui->ScreenWidth()), h = static_cast<float>(ui->ScreenHeight());
        const Engine::Vector3 centre = zones->SafeCentre();
        const float r = zones->SafeRadius();
        const Engine::Vector3 points[] = {centre + Engine::Vector3{r, 0, 0}, centre - Engine::Vector3{r, 0, 0},
                                          centre + Engine::Vector3{0, 0, r}, centre - Engine::Vector3{0, 0, r}};
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        bool projected = true;
        for (const Engine::Vector3& p : points) {
            Engine::Vector2 s;
            if (!view->WorldToScreen(p, s)) {
                // One point that cannot be projected makes the box meaningless, so the ring then
                // counts as off screen.
                projected = false;
                break;
            }
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        }
        const bool onScreen = projected && maxX >= 0 && minX <= w && maxY >= 0 && minY <= h;
        Engine::Vector2 target;
        // The arrow needs a projected centre to aim at; without one it stays hidden.
        if (!onScreen && view->WorldToScreen(centre, target)) {
            // Screen pixels, y down, from the middle; the canvas's y points up.
            direction = {target.x - w * 0.5f, h * 0.5f - target.y};
            // Within a pixel of the middle there is no usable direction.
            show = direction.x * direction.x + direction.y * direction.y > 1.0f;
        }
        if (show) {
            const float scale = canvas ? canvas->ScaleFactorFor(w, h) : 1.0f;
            const float halfW = w * 0.5f / scale - EdgeMargin, halfH = h * 0.5f / scale - EdgeMargin;
            // Stretches the direction until it meets the nearer edge of the screen less its
            // margin. At 1920x1080, scale 1 and margin 56 the halves are 904 and 484; direction
            // (1000, 200) gives min(0.904, 2.42), so the arrow stands at (904, 180.8). The 1e-3
            // floor avoids dividing by zero on a purely horizontal or vertical direction.
            const float k = std::min(halfW / std::max(std::fabs(direction.x), 1e-3f), halfH / std::max(std::fabs(direction.y), 1e-3f));
            Arrow->AnchorMin = Arrow->AnchorMax = {0.5f, 0.5f};
            Arrow->AnchoredPosition = {direction.x * k, direction.y * k};
            // atan2 measures from the right while the arrow's picture points up, hence the 90
            // degrees: straight up gives 0, straight right gives -90.
            const float degrees = std::atan2(direction.y, direction.x) * 57.2957795f - 90.0f;
            Arrow->Host().SetLocalEulerAngles({0, 0, degrees});
        }
    }
    // Also hides the arrow when the zone, camera or UI system is missing.
    if (Arrow->Host().ActiveSelf() != show) Arrow->Host().SetActive(show);
}

THICKET_COMPONENT(BattleRoyaleHud)

}  // namespace Development::UI
