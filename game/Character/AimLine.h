#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class GroundProjector;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::Character {

class Character;
class PlayerController;

// The weapon's reach drawn on the ground ahead of the player while the player aims: a ground
// projector sized from the weapon's range, as wide as a fan shooter's spread.
class AimLine : public Engine::Component {
public:
    static constexpr float RangeRatio = 0.625f;       // projector size per unit of weapon range
    static constexpr float OffsetRatio = 0.57f;       // forward offset per unit of projector size
    static constexpr float AngleRatio = 0.02631579f;  // aspect ratio per degree of total fan angle (1/38)
    static constexpr float SingleRowAspectRatio = 0.2f;

    // The visible part, switched on exactly while aiming.
    Engine::Ref<Engine::GroundProjector> aimLine;

    void SetSize(Weapons::Weapon* weapon);
    Engine::GroundProjector* Projector() const { return projector.Get(); }

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnWeaponSet(Character* character, Weapons::Weapon* weapon);
    void OnRangeChanged(Weapons::Weapon* weapon, float range);
    void SetAimLineState(bool state);

    Engine::Ref<Engine::GroundProjector> projector;
    Engine::Ref<PlayerController> playerController;  // its input source is read every frame
    float templateAspectRatio = 1.0f;                 // the projector's own, for shooters that are no fan
};

}  // namespace Development::Character
