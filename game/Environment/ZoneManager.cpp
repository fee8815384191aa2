/*
 * Drives the match's chain of shrinking circles as one coroutine, started by the match start
 * event. For each step Sequence makes the next zone inside the current one, waits, advances the
 * current zone's shrink frame by frame and lets the next zone replace it. It records its progress
 * in currentZone, NextZone, phase and stage, and the read accessors answer from these. The zones
 * do their own damage and drawing; this code decides when each is made, activated, shrunk and
 * destroyed.
 */
#include "Environment/ZoneManager.h"

#include <algorithm>
#include <cmath>

#include "Bots/BotController.h"
#include "Environment/Zone.h"
#include "Events/EventManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Development::Environment {

using Events::EventManager;

void ZoneManager::VisitFields(Engine::FieldVisitor& v) {
    v("ZonePrefab", ZonePrefab);
    v("ZoneAmount", ZoneAmount);
    v("ZoneDamage", ZoneDamage);
}

// Cloned by the room at its first frame, it hears the match start one frame later.
void ZoneManager::Awake() { EventManager::OnMatchStarted.AddListener({this, &ZoneManager::OnMatchStarted}); }

void ZoneManager::OnEnable() {
    for (Bots::BotController* bot : GetRuntime().FindObjectsOfType<Bots::BotController>(true)) bot->ZoneManagerAppeared(*this);
}

void ZoneManager::OnDestroy() { EventManager::OnMatchStarted.RemoveListener({this, &ZoneManager::OnMatchStarted}); }

void ZoneManager::OnMatchStarted(Room::Room*) {
    // Set once and not cleared here, so a repeated start event cannot run a second sequence over
    // the same zones.
    if (started) return;
    started = true;
    StartRoutine(Sequence());
}

Zone* ZoneManager::GenerateZone(Engine::Vector3 position, float radius, int damage) {
    if (!ZonePrefab) {
        Engine::Debug::LogWarning("ZoneManager: no ZonePrefab, the match has no zone");
        return nullptr;
    }
    Engine::Runtime& runtime = GetRuntime();
    Engine::SceneObject& clone =
        runtime.Instantiate(*ZonePrefab, position + Engine::Vector3::Up() * Raise, ZonePrefab->Rotation());
    Zone* zone = clone.GetComponent<Zone>();
    if (!zone) {
        Engine::Debug::LogWarning("ZoneManager: ZonePrefab has no Zone");
        // A prefab without a Zone must not leave its clone behind in the scene.
        runtime.Destroy(clone);
        return nullptr;
    }
    zone->BaseDamage = damage;
    zone->SetRadius(radius);
    return zone;
}

Zone* ZoneManager::GenerateZoneInsideAnother(Zone& another, float radius) {
    Zone* zone = GenerateZone(Engine::Vector3::Zero(), radius, ZoneDamage);
    if (!zone) return nullptr;
    const float outer = another.Radius();
    float x = 0, y = 0;
    // A circle as large as the outer one fits only at its centre (and the draw below would
    // never end), so it stays there.
    if (radius < outer) {
        // Draws again until the new circle fits. With outer 36.5 and radius 21.9, an offset of up
        // to 14.6 is accepted; with radius 0 the first draw fits.
        do {
            GetRuntime().GetRandom().InsideUnitCircle(x, y);
            x *= outer;
            y *= outer;
        } while (std::sqrt(x * x + y * y) + radius > outer);
    }
    // The height is taken from the outer zone, which is already raised, so Raise is not added
    // twice.
    zone->Host().SetPosition(another.Host().Position() + Engine::Vector3(x, 0, y));
    return zone;
}

void ZoneManager::SetCurrentZone(Zone* zone) {
    // Passing the zone that is already current keeps it; passing null destroys the old one and
    // leaves no current zone.
    if (Zone* old = currentZone.Get(); old && old != zone) GetRuntime().Destroy(old->Host());
    currentZone = Engine::Ref<Zone>(zone);
    if (!zone) return;
    zone->IsActive = true;
    zone->SetVisible(true);
}

Zone* ZoneManager::GetCurrentZone() const { return currentZone.Get(); }

Engine::SceneObject* ZoneManager::CurrentZoneObject() const {
    const Zone* zone = currentZone.Get();
    return zone ? &zone->Host() : nullptr;
}

bool ZoneManager::ObjectInCurrentZone(const Engine::SceneObject& object) const {
    const Zone* zone = currentZone.Get();
    if (!zone) return true;
    Engine::Vector3 centre = zone->Host().Position();
    centre.y = 0;
    // Once a shrinking zone's radius is below ShrinkingMargin the bound is negative, so no object
    // counts as inside: a radius of 1.5 gives -0.5.
    const float bound = zone->IsShrinking ? zone->Radius() - ShrinkingMargin : zone->Radius();
    return Engine::Vector3::Distance(centre, object.Position()) <= bound;
}

bool ZoneManager::IsShrinking() const {
    const Zone* zone = currentZone.Get();
    return zone && zone->IsShrinking;
}

float ZoneManager::CurrentRadius() const {
    const Zone* zone = currentZone.Get();
    return zone ? zone->Radius() : 0.0f;
}

Engine::Vector3 ZoneManager::CurrentCentre() const {
    const Zone* zone = currentZone.Get();
    if (!zone) return Engine::Vector3::Zero();
    Engine::Vector3 centre = zone->Host().Position();
    centre.y = 0;
    return centre;
}

float ZoneManager::SafeRadius() const {
    const Zone* next = NextZone.Get();
    return next ? next->Radius() : CurrentRadius();
}

Engine::Vector3 ZoneManager::SafeCentre() const {
    const Zone* next = NextZone.Get();
    if (!next) return CurrentCentre();
    Engine::Vector3 centre = next->Host().Position();
    centre.y = 0;
    return centre;
}

float ZoneManager::SecondsUntilNextChange() const {
    switch (phase) {
        case Phase::Calm:
        case Phase::Announced:
        case Phase::Settled:
            return static_cast<float>(std::max(0.0, phaseEndsAt - GetRuntime().GetTime().TimeSinceStart()));
        case Phase::Shrinking: {
            const Zone* zone = currentZone.Get();
            const Zone* next = NextZone.Get();
            if (!zone || !next || !(shrinkRate > 0.0f)) return 0.0f;
            // The first shrink covers 14.6 units at 1.314 per second, so it starts at about 11.1
            // seconds, which is 1 / speed.
            return std::max(0.0f, zone->Radius() - next->Radius()) / shrinkRate;
        }
        case Phase::WaitingForStart:
        case Phase::Done: break;
    }
    return 0.0f;
}

// Only records the phase and its end for the countdown; the caller must itself wait the same
// number of seconds.
void ZoneManager::BeginWait(Phase during, float seconds) {
    phase = during;
    phaseEndsAt = GetRuntime().GetTime().TimeSinceStart() + seconds;
}

bool ZoneManager::BeginShrinkToNext(float speed) {
    Zone* zone = currentZone.Get();
    Zone* next = NextZone.Get();
    if (!zone || !next) return false;
    phase = Phase::Shrinking;
    // Taken from the whole gap before the first step. Recomputed later from the remaining gap, it
    // would fall while the real shrink stays linear.
    shrinkRate = speed * (zone->Radius() - next->Radius());
    zone->BeginShrink(*next, speed);
    return true;
}

void ZoneManager::FinishShrink() {
    // Must come before the reset, which empties the reference read here.
    SetCurrentZone(NextZone.Get());
    NextZone.Reset();
    ++stage;
}

Engine::Routine ZoneManager::Sequence() {
    SetCurrentZone(GenerateZone(Engine::Vector3::Zero(), FirstRadius, ZoneDamage));
    if (!currentZone) co_return;
    stage = 0;
    // Six calm seconds, waited as two threes.
    BeginWait(Phase::Calm, FirstCalmSeconds);
    co_await Engine::WaitForSeconds(FirstCalmSeconds / 2);
    co_await Engine::WaitForSeconds(FirstCalmSeconds / 2);
    // The zones between the first and the last, then the last of radius 0.
    for (int i = 0; i <= ZoneAmount; ++i) {
        const bool last = i == ZoneAmount;
        Zone* current = currentZone.Get();
        if (!current) co_return;
        // With ZoneAmount 4 the radii run 36.5, 21.9, 13.14, 7.88, 4.73 and 0.
        const float radius = last ? 0.0f : NextRadiusFactor * current->Radius();
        NextZone = Engine::Ref<Zone>(GenerateZoneInsideAnother(*current, radius));
        if (!NextZone) co_return;
        BeginWait(Phase::Announced, AnnounceSeconds);
        co_await Engine::WaitForSeconds(AnnounceSeconds);
        // The speeds rise by 0.09 a step: 0.09, 0.18, 0.27, 0.36, then FinalShrinkSpeed for the
        // last.
        const float speed = last ? FinalShrinkSpeed : static_cast<float>(i + 1) * 0.1f * 0.9f;
        if (BeginShrinkToNext(speed)) {
            // Holds the zone by Ref, so the loop ends if it is destroyed between two frames.
            const Engine::Ref<Zone> shrinking = currentZone;
            while (shrinking && shrinking->ShrinkStep()) co_await Engine::NextFrame();
        }
        FinishShrink();
        if (last) break;
        BeginWait(Phase::Settled, SettleSeconds);
        co_await Engine::WaitForSeconds(SettleSeconds);
    }
    phase = Phase::Done;
}

THICKET_COMPONENT(ZoneManager)

}  // namespace Development::Environment
