#include "Character/Invisibility.h"

#include "Character/Character.h"
#include "Character/CharacterFx.h"
#include "Character/ShootController.h"
#include "Environment/Transparency.h"
#include "Room/RoomManager.h"
#include "UI/CircleUnderCharacter.h"
#include "Weapons/Weapon.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"

namespace Development::Character {

void Invisibility::VisitFields(Engine::FieldVisitor& v) {
    v("UnmaskingTime", UnmaskingTime);
    v("UnmaskingDistance", UnmaskingDistance);
    v("canvasAbovePlayer", canvasAbovePlayer);
    v("circleUnderCharacter", circleUnderCharacter);
}

void Invisibility::Awake() {
    character = Engine::Ref<Development::Character::Character>(GetComponent<Development::Character::Character>());
    roomManager = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>());
}

// At the spawn and at every respawn: out in the open and seen.
void Invisibility::OnEnable() {
    invisibilityIterator = 0;
    if (InHideZone) {
        InHideZone = false;
        SetVisibilityState(true);
    }
    IsShot = false;
    SetVisibilityState(true);
    CurrentUnmaskingTime = 0;
}

void Invisibility::SetInvisibilityIterator(int value) {
    invisibilityIterator = value > 0 ? value : 0;
    if (invisibilityIterator != 0 && !InHideZone) SetInHideZone(true);
    if (invisibilityIterator == 0 && InHideZone) {
        InHideZone = false;
        SetVisibilityState(true);
    }
}

void Invisibility::SetInHideZone(bool state) {
    InHideZone = state;
    SetVisibilityState(!state || IsShot);
}

void Invisibility::OnShoot() {
    if (!InHideZone) return;
    IsShot = true;
    SetVisibilityState(true);
    CurrentUnmaskingTime = UnmaskingTime;
}

float Invisibility::HiddenTransparency() const {
    const Development::Character::Character* c = character.Get();
    return c && c->IsPlayer ? PlayerHiddenTransparency : BotHiddenTransparency;
}

void Invisibility::Update() {
    // The reveal after a shot. Right after an enable the time is exactly 0, so the first entry
    // into hiding runs this once and it ends in the same frame; after a reveal has run out the
    // time stays below 0, so hiding again is not taken for a shot.
    if (InHideZone && CurrentUnmaskingTime >= 0.0f) IsShot = true;
    if (IsShot) {
        CurrentUnmaskingTime -= GetRuntime().GetTime().DeltaTime();
        if (CurrentUnmaskingTime <= 0.0f) {
            IsShot = false;
            SetVisibilityState(true);
        }
    }
    if (!InHideZone || IsShot)
        SetVisibilityState(true);
    else
        SetVisibilityState(HiddenNeighbourNear());
    if (!IsVisible) HiddenSeconds += GetRuntime().GetTime().DeltaTime();
}

// Two hidden characters close to each other see each other. Those in the open reveal nobody,
// and neither do the dead.
bool Invisibility::HiddenNeighbourNear() const {
    const Room::RoomManager* rooms = roomManager.Get();
    const Development::Character::Character* self = character.Get();
    if (!rooms) return false;
    const Engine::Vector3 position = Host().Position();
    for (const auto& ref : rooms->Characters) {
        const Development::Character::Character* other = ref.Get();
        if (!other || other == self || other->IsDead) continue;
        const Invisibility* hiding = other->Invisibility.Get();
        if (!hiding || !hiding->InHideZone) continue;
        if (Engine::Vector3::Distance(position, other->Host().Position()) <= UnmaskingDistance) return true;
    }
    return false;
}

void Invisibility::SetVisibilityState(bool state) {
    if (IsVisible == state) return;
    IsVisible = state;
    const float to = state ? 1.0f : HiddenTransparency();
    Development::Character::Character* c = character.Get();
    if (!c) return;
    if (c->CharacterFx)
        if (Environment::Transparency* fade = c->CharacterFx->Transparency()) fade->SmoothChangeTransparency(to, FadeSeconds);
    if (c->ShootController)
        if (Weapons::Weapon* weapon = c->ShootController->Weapon.Get())
            if (Environment::Transparency* fade = weapon->Transparency()) fade->SmoothChangeTransparency(to, FadeSeconds);
    if (!c->IsPlayer) {
        if (Engine::Canvas* canvas = canvasAbovePlayer.Get()) canvas->SetEnabled(state);
        if (UI::CircleUnderCharacter* circle = circleUnderCharacter.Get()) circle->SetActive(state);
    }
}

THICKET_COMPONENT(Invisibility)

}  // namespace Development::Character
