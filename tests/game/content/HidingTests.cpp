// Hiding in tall grass on the game's own characters: who is seen, how they fade, how the hide
// zones count a character in and out, and the reveal when shooting from hiding.
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "Character/Character.h"
#include "Character/CharacterFx.h"
#include "Character/Invisibility.h"
#include "Character/ShootController.h"
#include "Environment/InvisibilityZone.h"
#include "Environment/Transparency.h"
#include "Interface/IDamageable.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "UI/CanvasAboveCharacter.h"
#include "UI/CircleUnderCharacter.h"
#include "Weapons/Weapon.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/GroundProjector.h"
#include "engine/ui/Canvas.h"

using namespace Development;
using Engine::Vector3;
using Fighter = Development::Character::Character;

namespace {

class KillingBlow : public Interface::IDamageable {
public:
    int GetBaseDamage() const override { return 100000; }
    void SetBaseDamage(int) override {}
    int GetDamage() override { return 100000; }
    Weapons::DamageType GetDamageType() const override { return Weapons::DamageType::Simple; }
    void SetDamageType(Weapons::DamageType) override {}
};

class HidingWorld : public Testing::ContentWorld {
protected:
    HidingWorld() {
        rooms = t.runtime.CreateObject("Match").AddComponent<Room::RoomManager>();
        rooms->SetEnabled(false);  // the tests place their characters
    }
    // One of the game's characters, armed, listed in the match; its first frame has not run.
    Fighter* Enlist(const std::string& name, Vector3 position, bool player) {
        Engine::SceneObject& o = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Characters\\Bob"), position,
                                                       Engine::Quaternion::Identity());
        o.SetName(name);
        auto* c = o.GetComponent<Fighter>();
        c->IsPlayer = player;
        c->ShootController->SetWeapon(t.runtime.Resources().RequireTemplate("Weapons\\Typer").GetComponent<Weapons::Weapon>());
        rooms->Characters.emplace_back(c);
        return c;
    }
    // A hide zone: a trigger box on the grass layer, as the arena lays them over the grass.
    Engine::SceneObject& HideZone(Vector3 center, Vector3 size) {
        Engine::SceneObject& o = t.runtime.CreateObject("HideZone");
        o.SetLayer(t.runtime.GetLayers().NameToLayer("Grass"));
        o.SetPosition(center);
        auto* box = o.AddComponent<Engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        o.AddComponent<Environment::InvisibilityZone>();
        return o;
    }
    static float Drawn(const Fighter* c) { return c->CharacterFx->Transparency()->CurrentTransparency(); }
    static float WeaponDrawn(const Fighter* c) { return c->ShootController->Weapon->Transparency()->CurrentTransparency(); }

    Room::RoomManager* rooms = nullptr;
};

// Whether a character is seen, and what it fades to, by where it and one other stand.
TEST_F(HidingWorld, WhoIsSeenAndHowTheHiddenFade) {
    enum class Other { None, HiddenNear, HiddenFar, OpenNear, DeadHiddenNear };
    struct Case {
        const char* what;
        bool player;
        bool inZone;
        bool shot;
        Other other;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"a bot in the open", false, false, false, Other::None, true},
        {"a bot in a hide zone", false, true, false, Other::None, false},
        {"the player in a hide zone", true, true, false, Other::None, false},
        {"a bot that shot from hiding", false, true, true, Other::None, true},
        {"the player that shot from hiding", true, true, true, Other::None, true},
        {"a hidden bot with another hidden one near", false, true, false, Other::HiddenNear, true},
        {"the hidden player with a hidden bot near", true, true, false, Other::HiddenNear, true},
        {"a hidden bot with another hidden one far", false, true, false, Other::HiddenFar, false},
        {"a hidden bot with one in the open next to it", false, true, false, Other::OpenNear, false},
        {"a hidden bot with a dead one near that died hidden", false, true, false, Other::DeadHiddenNear, false},
    };
    std::vector<std::pair<Fighter*, Fighter*>> pairs;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Vector3 at{0, 0, 40.0f * static_cast<float>(i)};
        Fighter* self = Enlist(std::string("self") + std::to_string(i), at, cases[i].player);
        Fighter* other = nullptr;
        if (cases[i].other != Other::None) {
            const float away = cases[i].other == Other::HiddenFar ? 3.2f : 2.5f;  // UnmaskingDistance is 3
            other = Enlist(std::string("other") + std::to_string(i), at + Vector3{away, 0, 0}, false);
        }
        pairs.emplace_back(self, other);
    }
    t.Frames(1);
    for (size_t i = 0; i < cases.size(); ++i) {
        auto [self, other] = pairs[i];
        ASSERT_TRUE(self->IsVisible()) << "everybody starts in the open";
        EXPECT_FLOAT_EQ(self->Invisibility->UnmaskingDistance, 3.0f);
        if (cases[i].inZone) self->Invisibility->SetInvisibilityIterator(1);
        if (other && cases[i].other != Other::OpenNear) other->Invisibility->SetInvisibilityIterator(1);
        if (cases[i].other == Other::DeadHiddenNear) {
            other->IsDead = true;  // still in its hide zone, as it fell there
        }
        if (cases[i].shot) self->Invisibility->OnShoot();
    }
    t.Frames(30);  // half a second: the fades (a third of a second) have ended
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Fighter* self = pairs[i].first;
        EXPECT_EQ(self->IsVisible(), c.visible) << c.what;
        EXPECT_EQ(self->Invisibility->IsVisible, c.visible) << c.what;
        const float expected = c.visible ? 1.0f : (c.player ? 0.33f : 0.0f);
        EXPECT_FLOAT_EQ(Drawn(self), expected) << c.what;
        EXPECT_FLOAT_EQ(WeaponDrawn(self), expected) << c.what << ": the weapon fades with its holder";
        EXPECT_FLOAT_EQ(self->Invisibility->HiddenTransparency(), c.player ? 0.33f : 0.0f) << c.what;
        // A hidden bot loses its overlay and its ring; the player keeps both.
        ASSERT_TRUE(self->CanvasAboveCharacter && self->CanvasAboveCharacter->Canvas()) << c.what;
        ASSERT_TRUE(self->Invisibility->circleUnderCharacter) << c.what;
        const bool shown = c.player || c.visible;
        EXPECT_EQ(self->CanvasAboveCharacter->Canvas()->Enabled(), shown) << c.what;
        EXPECT_EQ(self->Invisibility->circleUnderCharacter->Projector()->Enabled(), shown) << c.what;
    }
}

TEST_F(HidingWorld, AShotFromHidingRevealsTheShooterForTheUnmaskingTimeThenItHidesAgain) {
    Fighter* player = Enlist("player", {0, 0, 0}, true);
    t.Frames(2);  // the weapon's first frame: loaded
    player->Invisibility->SetInvisibilityIterator(1);
    t.Frames(1);
    ASSERT_FALSE(player->IsVisible());
    Weapons::Weapon* weapon = player->ShootController->Weapon.Get();
    ASSERT_FALSE(weapon->CantShoot());
    weapon->Shoot();  // through the weapon, as the fire button does
    EXPECT_TRUE(player->Invisibility->IsShot);
    EXPECT_TRUE(player->IsVisible());
    EXPECT_FLOAT_EQ(player->Invisibility->CurrentUnmaskingTime, 2.0f);
    t.Frames(114);  // 1.9 s
    EXPECT_TRUE(player->IsVisible());
    t.Frames(12);  // 2.1 s
    EXPECT_FALSE(player->IsVisible()) << "still inside: hidden again";
    EXPECT_FALSE(player->Invisibility->IsShot);
    // Out and in again: the reveal that ran out does not count as a new shot.
    player->Invisibility->SetInvisibilityIterator(0);
    t.Frames(1);
    EXPECT_TRUE(player->IsVisible());
    player->Invisibility->SetInvisibilityIterator(1);
    t.Frames(1);
    EXPECT_FALSE(player->IsVisible());
    // A shot in the open reveals nothing later.
    player->Invisibility->SetInvisibilityIterator(0);
    t.Frames(20);
    weapon->Shoot();
    EXPECT_FALSE(player->Invisibility->IsShot);
}

TEST_F(HidingWorld, TheHiddenTimeOfThePlayerCounts) {
    Fighter* player = Enlist("player", {0, 0, 0}, true);
    Fighter* bot = Enlist("bot", {20, 0, 0}, false);
    t.Frames(1);
    t.Frames(60);
    EXPECT_FLOAT_EQ(player->InHideAreaTime, 0.0f);
    player->Invisibility->SetInvisibilityIterator(1);
    bot->Invisibility->SetInvisibilityIterator(1);
    t.Frames(1);  // hidden from this frame's end
    t.Frames(60);
    EXPECT_NEAR(player->InHideAreaTime, 1.0f, 1.5f / 60.0f);
    EXPECT_EQ(bot->InHideAreaTime, 0.0f) << "counted for the player only";
    player->Invisibility->SetInvisibilityIterator(0);
    t.Frames(60);
    EXPECT_NEAR(player->InHideAreaTime, 1.0f, 2.5f / 60.0f);
}

// Through the physics: two overlapping volumes, a walk out of one and then the other, and a
// death inside followed by a respawn in the open, whose late leave must not hide anybody.
TEST_F(HidingWorld, TheHideZonesCountACharacterInAndOutAndAStaleLeaveHidesNobody) {
    HideZone({0, 1, 0}, {4, 2, 4});
    HideZone({2, 1, 0}, {4, 2, 4});
    Fighter* bot = Enlist("bot", {30, 0, 0}, false);
    t.Frames(3);
    EXPECT_EQ(bot->Invisibility->InvisibilityIterator(), 0);
    bot->Host().SetPosition({1, 0, 0});  // in both
    t.Frames(3);
    EXPECT_EQ(bot->Invisibility->InvisibilityIterator(), 2);
    EXPECT_FALSE(bot->IsVisible());
    bot->Host().SetPosition({3.5f, 0, 0});  // in the second only
    t.Frames(3);
    EXPECT_EQ(bot->Invisibility->InvisibilityIterator(), 1);
    EXPECT_FALSE(bot->IsVisible()) << "one volume left is enough";
    bot->Host().SetPosition({30, 0, 0});
    t.Frames(3);
    EXPECT_EQ(bot->Invisibility->InvisibilityIterator(), 0);
    EXPECT_TRUE(bot->IsVisible());

    // Dies hidden, comes back at once in the open: the leave of the volume it died in comes
    // after the count was reset.
    bot->Host().SetPosition({-1, 0, 0});
    t.Frames(3);
    ASSERT_EQ(bot->Invisibility->InvisibilityIterator(), 1);
    KillingBlow blow;
    bot->TakeDamage(&blow);
    ASSERT_TRUE(bot->IsDead);
    bot->Respawn({30, 0, 0});
    EXPECT_TRUE(bot->IsVisible());
    EXPECT_FALSE(bot->Invisibility->InHideZone);
    t.Frames(3);
    EXPECT_EQ(bot->Invisibility->InvisibilityIterator(), 0);
    EXPECT_FALSE(bot->Invisibility->InHideZone);
    EXPECT_TRUE(bot->IsVisible());
    EXPECT_FLOAT_EQ(Drawn(bot), 1.0f);
    // And the counter stays sound afterwards: one volume in, hidden; out, seen.
    bot->Host().SetPosition({-1, 0, 0});
    t.Frames(3);
    EXPECT_EQ(bot->Invisibility->InvisibilityIterator(), 1);
    EXPECT_FALSE(bot->IsVisible());
}

}  // namespace
