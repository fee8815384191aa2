#pragma once
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Camera;
class Canvas;
class Image;
class Slider;
class Text;
}  // namespace Engine
namespace Development::Character {
class Character;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::UI {

// The small world-space panel floating above one character: its health bar with a trailing
// damage bar, the health number and the nickname; for the player also the bullets left in the
// holder (refilling step by step while it reloads) and an icon while it hides.
//
// It starts as a child of the character's template and leaves the character's hierarchy 0.1 s
// after its first frame, so it no longer turns or scales with the character; from then on it
// follows the character's position only and lives in the scene root until the scene unloads.
// Where nobody watches the picture (Presentation asleep) it takes no per-frame calls: its bars
// and numbers follow the character's events only.
class CanvasAboveCharacter : public Engine::Component {
public:
    static constexpr float DetachSeconds = 0.1f;

    Engine::Ref<Character::Character> Character;
    Engine::Color AllyColor{0.35f, 0.9f, 0.35f, 1};
    Engine::Color EnemyColor{0.92f, 0.24f, 0.2f, 1};
    Engine::Color BackHealthbarAllyColor{0.05f, 0.18f, 0.08f, 0.9f};
    Engine::Color BackHealthbarEnemyColor{0.22f, 0.04f, 0.04f, 0.9f};
    Engine::Color AllyHealthIconColor{0.45f, 1, 0.45f, 1};
    Engine::Color EnemyHealthIconColor{1, 0.35f, 0.3f, 1};
    Engine::Vector3 Offset{0, 2.4f, 0};  // world units above the character's position
    Engine::Ref<Engine::Image> BackHealthbarImage;
    Engine::Ref<Engine::Image> HealthIcon;
    Engine::Ref<Engine::Image> HideIcon;
    Engine::Ref<Engine::Slider> AmmoBar;
    float HealthbarChangeSpeed = 1.5f;  // share of the way the red bar catches up per second

    // Shows or hides the panel; ignored while this component is switched off.
    void SetCanvasState(bool state);
    // The next frame writes the character's own nickname again.
    void SetNickname(std::string_view nickname);
    void SetHideIconState(bool state);

    // Read by tests and the screens: the bars as they stand.
    float HealthbarValue() const;
    float RedHealthbarValue() const;
    float AmmoBarValue() const;
    bool ReloadAnimationRunning() const { return reloadAnimating; }
    bool Detached() const { return detached; }
    Engine::Canvas* Canvas() const { return canvas.Get(); }

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnWeaponSet(Character::Character* character, Weapons::Weapon* weapon);
    void OnHealthChanged(int previous, int current);
    void OnMaxHealthChanged(int previous, int current);
    void OnBulletsChanged(Weapons::Weapon* weapon, int bullets);
    void UpdateAmmo(const Weapons::Weapon* weapon);
    void WriteHealth(int current);
    void FaceCamera();
    Engine::Routine Detach();
    Engine::Routine ReloadAnimation();

    Engine::Ref<Engine::Slider> healthbar;
    Engine::Ref<Engine::Slider> redHealthbar;
    Engine::Ref<Engine::Image> healthbarImage;
    Engine::Ref<Engine::Text> healthText;
    Engine::Ref<Engine::Text> nicknameText;

    Engine::Ref<Engine::Canvas> canvas;
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<Weapons::Weapon> watchedWeapon;  // the weapon whose bullet count it listens to
    Engine::Ref<Character::Character> listenedCharacter;
    bool reloadAnimating = false;  // the reload animation runs (its routine ends by itself)
    float redBarProgress = 0;
    int prevHealth = 0;
    bool started = false;
    bool detached = false;
    // The camera's facing the panel was last turned to while detached (it then turns with
    // nothing else): a camera that keeps its angle costs no turn per frame.
    Engine::Vector3 facedCameraForward;
    bool facingKnown = false;
    bool subscribed = false;
};

}  // namespace Development::UI
