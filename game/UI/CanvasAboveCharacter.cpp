#include "UI/CanvasAboveCharacter.h"

#include <charconv>
#include <cmath>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Weapons/Weapon.h"
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Presentation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Development::UI {

using Events::EventManager;

namespace {

// A share of a maximum that may still be 0 (a weapon announced before its first frame, a
// character before its first frame): 0 then, never a division by zero.
float Fraction(float value, float maximum) { return maximum > 0.0f ? value / maximum : 0.0f; }

Weapons::Weapon* CurrentWeapon(const Character::Character& character) {
    return character.ShootController ? character.ShootController->Weapon.Get() : nullptr;
}

}  // namespace

void CanvasAboveCharacter::VisitFields(Engine::FieldVisitor& v) {
    v("Character", Character);
    v("AllyColor", AllyColor);
    v("EnemyColor", EnemyColor);
    v("BackHealthbarAllyColor", BackHealthbarAllyColor);
    v("BackHealthbarEnemyColor", BackHealthbarEnemyColor);
    v("AllyHealthIconColor", AllyHealthIconColor);
    v("EnemyHealthIconColor", EnemyHealthIconColor);
    v("Offset", Offset);
    v("BackHealthbarImage", BackHealthbarImage);
    v("HealthIcon", HealthIcon);
    v("HideIcon", HideIcon);
    v("AmmoBar", AmmoBar);
    v("healthbar", healthbar);
    v("redHealthbar", redHealthbar);
    v("healthbarImage", healthbarImage);
    v("healthText", healthText);
    v("nicknameText", nicknameText);
    v("HealthbarChangeSpeed", HealthbarChangeSpeed);
}

void CanvasAboveCharacter::Awake() {
    canvas = Engine::Ref<Engine::Canvas>(GetComponent<Engine::Canvas>());
    // A template that forgot the handle still belongs to the character above it.
    if (!Character)
        for (Engine::SceneObject* o = Host().Parent(); o; o = o->Parent())
            if (auto* c = o->GetComponent<Character::Character>()) {
                Character = Engine::Ref<Character::Character>(c);
                break;
            }
    // The canvas projects through the renderer's main camera; keeping it here tells a lost one.
    camera = Engine::Ref<Engine::Camera>(Engine::Camera::Main(GetRuntime()));
    EventManager::OnWeaponSet.AddListener({this, &CanvasAboveCharacter::OnWeaponSet});
    subscribed = true;
}

void CanvasAboveCharacter::OnEnable() {
    // Routines stopped with the object: a character switched off and on again within the
    // detach delay (a death right after spawning) still leaves its hierarchy.
    reloadAnimating = false;
    if (started && !detached) StartRoutine(Detach());
}

void CanvasAboveCharacter::Start() {
    started = true;
    Character::Character* character = Character.Get();
    if (!character) return;
    if (character->IsPlayer) {
        if (HealthIcon) HealthIcon->Color = AllyHealthIconColor;
    } else {
        if (AmmoBar) AmmoBar->Host().SetActive(false);
        if (HideIcon) HideIcon->SetEnabled(false);
        if (HealthIcon) HealthIcon->Color = EnemyHealthIconColor;
    }
    WriteHealth(character->GetHealth());
    if (nicknameText && character->PlayerInfo) nicknameText->SetText(character->PlayerInfo->Name);
    prevHealth = character->GetHealth();
    if (redHealthbar) redHealthbar->SetValue(1.0f);
    character->OnHealthChanged.AddListener({this, &CanvasAboveCharacter::OnHealthChanged});
    character->OnMaxHealthChanged.AddListener({this, &CanvasAboveCharacter::OnMaxHealthChanged});
    listenedCharacter = Character;
    if (!detached) StartRoutine(Detach());
    // Nobody watches: what the events write (health, ammunition, shown or hidden) is kept, but
    // the panel neither follows, turns, trails its red bar nor animates a reload each frame.
    if (Engine::Presentation::IsAsleep(GetRuntime())) SetUpdatesAsleep(true);
}

Engine::Routine CanvasAboveCharacter::Detach() {
    co_await Engine::WaitForSeconds(DetachSeconds);
    // Out of the character's hierarchy: no more turning and scaling with it.
    Host().SetParent(nullptr, true);
    detached = true;
}

void CanvasAboveCharacter::Update() {
    Character::Character* character = Character.Get();
    if (!character) {
        // Nobody to float above: the panel goes with its character.
        if (canvas && canvas->Enabled()) canvas->SetEnabled(false);
        return;
    }
    if (!camera || !camera->IsActiveAndEnabled()) {
        camera = Engine::Ref<Engine::Camera>(Engine::Camera::Main(GetRuntime()));
        return;
    }
    if (Weapons::Weapon* weapon = CurrentWeapon(*character);
        weapon && weapon->CurrentBulletsInHolder() <= 0 && weapon->CurrentReloadTime > 0.0f && !reloadAnimating) {
        reloadAnimating = true;
        StartRoutine(ReloadAnimation());
    }
    if (character->IsPlayer) SetHideIconState(!character->IsVisible());
    if (healthbarImage) healthbarImage->Color = character->IsPlayer ? AllyColor : EnemyColor;
    if (BackHealthbarImage) BackHealthbarImage->Color = character->IsPlayer ? BackHealthbarAllyColor : BackHealthbarEnemyColor;
    if (nicknameText && character->PlayerInfo) nicknameText->SetText(character->PlayerInfo->Name);
    FaceCamera();
    for (Engine::Slider* slider : {healthbar.Get(), redHealthbar.Get()})
        if (slider)
            if (Engine::RectTransform* fill = slider->FillRect.Get()) fill->AnchoredPosition = {0, 0};
    redBarProgress += HealthbarChangeSpeed * GetRuntime().GetTime().DeltaTime();
    if (redHealthbar) {
        const float maximum = static_cast<float>(character->GetMaxHealth());
        redHealthbar->SetValue(Engine::Mathf::Lerp(Fraction(static_cast<float>(prevHealth), maximum),
                                           Fraction(static_cast<float>(character->GetHealth()), maximum), redBarProgress));
    }
}

void CanvasAboveCharacter::FaceCamera() {
    const Engine::Camera* cam = camera.Get();
    if (!cam) return;
    const Engine::Vector3 forward = cam->Host().Forward();
    if (detached && facingKnown && forward == facedCameraForward) return;
    facedCameraForward = forward;
    facingKnown = detached;
    const Engine::Vector3 e = Engine::Quaternion::LookRotation(-forward).EulerAngles();
    Host().SetRotation(Engine::Quaternion::Euler({-e.x, e.y + 180.0f, 0.0f}));
}

void CanvasAboveCharacter::LateUpdate() {
    const Character::Character* character = Character.Get();
    if (!character) return;
    // Once detached the panel's own position is the one written, and a character standing
    // still moves nothing (a move marks the panel's whole tree of bars and texts moved).
    const Engine::Vector3 above = character->Host().Position() + Offset;
    if (Host().Parent() || Host().LocalPosition() != above) Host().SetPosition(above);
    // Nearer panels are drawn over farther ones, so crowded bars overlap in depth order
    // instead of mixing their parts (centimetres of distance to the camera).
    if (const Engine::Camera* cam = camera.Get(); cam && canvas) {
        const float distance = Engine::Vector3::Distance(cam->Host().Position(), Host().Position());
        if (std::isfinite(distance)) canvas->SortOrder = -static_cast<int>(std::fmin(distance, 1.0e6f) * 100.0f);
    }
}

void CanvasAboveCharacter::OnDestroy() {
    if (subscribed) EventManager::OnWeaponSet.RemoveListener({this, &CanvasAboveCharacter::OnWeaponSet});
    if (Character::Character* character = listenedCharacter.Get()) {
        character->OnHealthChanged.RemoveListener({this, &CanvasAboveCharacter::OnHealthChanged});
        character->OnMaxHealthChanged.RemoveListener({this, &CanvasAboveCharacter::OnMaxHealthChanged});
    }
    if (Weapons::Weapon* weapon = watchedWeapon.Get())
        weapon->CurrentBulletInHolderChanged.RemoveListener({this, &CanvasAboveCharacter::OnBulletsChanged});
}

void CanvasAboveCharacter::SetCanvasState(bool state) {
    if (!Enabled() || !canvas) return;
    canvas->SetEnabled(state);
}

void CanvasAboveCharacter::SetNickname(std::string_view nickname) {
    if (nicknameText) nicknameText->SetText(nickname);
}

void CanvasAboveCharacter::SetHideIconState(bool state) {
    if (HideIcon && HideIcon->Enabled() != state) HideIcon->SetEnabled(state);
}

float CanvasAboveCharacter::HealthbarValue() const { return healthbar ? healthbar->Value() : 0.0f; }
float CanvasAboveCharacter::RedHealthbarValue() const { return redHealthbar ? redHealthbar->Value() : 0.0f; }
float CanvasAboveCharacter::AmmoBarValue() const { return AmmoBar ? AmmoBar->Value() : 0.0f; }

void CanvasAboveCharacter::WriteHealth(int current) {
    const Character::Character* character = Character.Get();
    const float maximum = character ? static_cast<float>(character->GetMaxHealth()) : 0.0f;
    if (healthbar) healthbar->SetValue(Fraction(static_cast<float>(current), maximum));
    if (healthText) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, current).ptr;
        healthText->SetText(std::string_view(digits, static_cast<size_t>(end - digits)));
    }
}

void CanvasAboveCharacter::OnHealthChanged(int previous, int current) {
    redBarProgress = 0;
    prevHealth = previous;
    WriteHealth(current);
}

// The event carries the old and new maximum, not the health: the bar and the number are read
// from the character again, and a trailing red bar keeps sliding toward the new share.
void CanvasAboveCharacter::OnMaxHealthChanged(int, int) {
    if (const Character::Character* character = Character.Get()) WriteHealth(character->GetHealth());
}

void CanvasAboveCharacter::OnWeaponSet(Character::Character* character, Weapons::Weapon* weapon) {
    if (!character || character != Character.Get()) return;
    Weapons::Weapon* current = CurrentWeapon(*character);
    if (!current) current = weapon;
    UpdateAmmo(current);
    if (Weapons::Weapon* old = watchedWeapon.Get(); old && old != current)
        old->CurrentBulletInHolderChanged.RemoveListener({this, &CanvasAboveCharacter::OnBulletsChanged});
    if (!current) return;
    // Once per weapon, also when the same one is mounted again.
    current->CurrentBulletInHolderChanged.RemoveListener({this, &CanvasAboveCharacter::OnBulletsChanged});
    current->CurrentBulletInHolderChanged.AddListener({this, &CanvasAboveCharacter::OnBulletsChanged});
    watchedWeapon = Engine::Ref<Weapons::Weapon>(current);
}

void CanvasAboveCharacter::OnBulletsChanged(Weapons::Weapon*, int) {
    if (const Character::Character* character = Character.Get()) UpdateAmmo(CurrentWeapon(*character));
}

void CanvasAboveCharacter::UpdateAmmo(const Weapons::Weapon* weapon) {
    if (!AmmoBar || !weapon) return;
    AmmoBar->SetValue(Fraction(static_cast<float>(weapon->CurrentBulletsInHolder()),
                               static_cast<float>(weapon->MaxBulletsInHolder)));
}

Engine::Routine CanvasAboveCharacter::ReloadAnimation() {
    const Character::Character* character = Character.Get();
    const Engine::Ref<Weapons::Weapon> weapon(character ? CurrentWeapon(*character) : nullptr);
    const float holder = weapon ? static_cast<float>(weapon->MaxBulletsInHolder) : 0.0f;
    // No holder to refill (not set up yet): nothing to animate.
    if (!(holder > 0.0f)) {
        reloadAnimating = false;
        co_return;
    }
    const float interval = std::fmax(0.0f, weapon->ReloadTime / holder);
    co_await Engine::WaitForSeconds(interval);
    while (weapon && weapon->CurrentReloadTime > 0.0f) {
        if (AmmoBar) AmmoBar->SetValue(AmmoBar->Value() + 1.0f / holder);
        co_await Engine::WaitForSeconds(interval);
    }
    reloadAnimating = false;
}

THICKET_COMPONENT(CanvasAboveCharacter)

}  // namespace Development::UI
