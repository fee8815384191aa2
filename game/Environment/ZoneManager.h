#pragma once
#include "Bots/IZoneManager.h"
#include "engine/core/SceneObject.h"

namespace Development::Room {
class Room;
}

namespace Development::Environment {

class Zone;

// Runs the Battle Royale zone from the match start: a first zone of FirstRadius around the
// origin, ZoneAmount smaller zones each wholly inside the one before, then a last zone of radius
// 0 in which nobody is safe. Each new zone is announced (made, harmless and invisible), then the
// current one shrinks and slides onto it and the new one takes over.
//
// The read accessors below are for the match screens; they never change anything.
class ZoneManager : public Engine::Component, public Bots::IZoneManager {
public:
    static constexpr float FirstRadius = 36.5f;
    static constexpr float NextRadiusFactor = 0.6f;
    static constexpr float Raise = 5.0f;  // zones are made this high above their ground point
    static constexpr float FirstCalmSeconds = 6.0f;
    static constexpr float AnnounceSeconds = 5.0f;
    static constexpr float SettleSeconds = 3.0f;
    static constexpr float FinalShrinkSpeed = 0.3f;
    // While a zone shrinks, bots count only what lies this far inside its edge as inside.
    static constexpr float ShrinkingMargin = 2.0f;

    enum class Phase {
        WaitingForStart,  // before the match starts: no zone, nowhere hurts
        Calm,             // the first zone, before anything is announced
        Announced,        // the next zone is known; the current one shrinks when this ends
        Shrinking,        // the current zone shrinks onto the next one
        Settled,          // the shrunk zone has been replaced; a pause before the next announce
        Done,             // the last zone (radius 0) is current: everywhere hurts
    };

    Engine::Ref<Engine::SceneObject> ZonePrefab;  // template with a Zone
    int ZoneAmount = 4;    // zones between the first and the last
    int ZoneDamage = 10;   // damage per tick of every zone
    Engine::Ref<Zone> NextZone;  // the zone being shrunk to; none between shrinks

    // A new zone from ZonePrefab at position (raised by Raise), inactive and invisible.
    Zone* GenerateZone(Engine::Vector3 position, float radius, int damage);
    // A zone of `radius` placed at random wholly inside `another`; at another's centre when the
    // radius is not smaller than another's.
    Zone* GenerateZoneInsideAnother(Zone& another, float radius);
    // Destroys the current zone and makes `zone` current, active and visible.
    void SetCurrentZone(Zone* zone);
    Zone* GetCurrentZone() const;

    // Bots::IZoneManager
    Engine::SceneObject* CurrentZoneObject() const override;
    bool ObjectInCurrentZone(const Engine::SceneObject& object) const override;

    // ---- For the match screens ----
    Development::Environment::ZoneManager::Phase CurrentPhase() const { return phase; }
    // 0 while the first zone is current, +1 for every zone that took over; -1 before the start.
    int CurrentStage() const { return stage; }
    // The number of the last stage (its zone has radius 0).
    int FinalStage() const { return ZoneAmount + 1; }
    bool IsShrinking() const;
    // The current zone's radius and centre on the ground (0 and the origin before the start).
    float CurrentRadius() const;
    Engine::Vector3 CurrentCentre() const;
    // Where to go: the announced zone while there is one, else the current zone.
    float SafeRadius() const;
    Engine::Vector3 SafeCentre() const;
    // Seconds until the phase changes: the end of a wait, or of the running shrink; 0 when the
    // sequence is done or has not started.
    float SecondsUntilNextChange() const;

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    // Hands itself to every bot of its world, so that none has to search for a zone that
    // comes after it (a bot made later finds it when it is created).
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnMatchStarted(Room::Room* room);
    Engine::Routine Sequence();
    // The sequence's steps run inline in its routine (a child routine would resume its parent a
    // frame late, and the timeline would drift by a frame at every step).
    void BeginWait(Development::Environment::ZoneManager::Phase during, float seconds);
    // Starts the current zone's shrink toward NextZone; false when there is nothing to shrink.
    bool BeginShrinkToNext(float speed);
    // NextZone takes over from the shrunk zone.
    void FinishShrink();

    Engine::Ref<Zone> currentZone;
    Development::Environment::ZoneManager::Phase phase = Phase::WaitingForStart;
    int stage = -1;
    bool started = false;
    double phaseEndsAt = 0;  // scaled time at which the running wait ends
    float shrinkRate = 0;    // world units of radius per second of the running shrink
};

}  // namespace Development::Environment
