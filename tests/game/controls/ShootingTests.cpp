// Mounting weapons, attack requests, hits to damage, the kill reload, auto-aim with its nearest
// enemy and intercept course.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "Character/Invisibility.h"
#include "ControlsFixture.h"
#include "Events/EventManager.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "Weapons/Projectile.h"
#include "engine/render/MeshRenderer.h"

using namespace Development;
using Character::ShootController;
using Testing::Fighter;

namespace {

// The course is k * line + velocity, where line runs from shooter to target and k solves |k * line
// + velocity| = speed. With line (10,0,0) and a still target, 100k² = 400 gives k = ±2 and the
// course (20,0,0). Since k is one over the meeting time, only a positive k is a meeting still to
// come.
TEST(InterceptCourse, TheThreeCasesOfTheRule) {
    const Engine::Vector3 straight = ShootController::CalculateInterceptCourse({10, 0, 0}, {0, 0, 0}, {0, 0, 0}, 20);
    EXPECT_EQ(straight, (Engine::Vector3{20, 0, 0})) << "k2 = 2, straight at it";

    // 100k² + 900 - 400 = 0 has no real root: the target's sideways speed of 30 alone is more than
    // the bullet's 20. NaN compares unequal even to itself, so each component is tested with
    // isnan.
    const Engine::Vector3 crossing = ShootController::CalculateInterceptCourse({10, 0, 0}, {0, 0, 30}, {0, 0, 0}, 20);
    EXPECT_TRUE(std::isnan(crossing.x) && std::isnan(crossing.y) && std::isnan(crossing.z))
        << "disc = -50000: not a number";

    // k² + 6k + 5 = 0 gives -5 and -1, so the two could only have met before now. This failure
    // comes back as zero and not as NaN, and a caller has to expect both.
    const Engine::Vector3 fleeing = ShootController::CalculateInterceptCourse({10, 0, 0}, {30, 0, 0}, {0, 0, 0}, 20);
    EXPECT_EQ(fleeing, Engine::Vector3::Zero()) << "k1 = -5, k2 = -1: both in the past";
}

TEST(InterceptCourse, ASolvableCourseIsAProjectileVelocityThatMeetsTheTarget) {
    struct Case {
        Engine::Vector3 target, velocity, shooter;
        float speed;
    } cases[] = {
        {{10, 0, 0}, {0, 0, 5}, {0, 0, 0}, 20},
        {{-3, 1, 8}, {4, 0, -2}, {1, 1, 1}, 14},
        {{0, 0, 12}, {0, 0, -6}, {0, 0, 0}, 10},  // coming closer: the earlier meeting
    };
    for (const Case& k : cases) {
        const Engine::Vector3 course = ShootController::CalculateInterceptCourse(k.target, k.velocity, k.shooter, k.speed);
        EXPECT_NEAR(course.Magnitude(), k.speed, 1e-3f);
        // Meeting time along the line of sight.
        const Engine::Vector3 relative = course - k.velocity;
        // Course minus target velocity is k * line, parallel to the line of sight, so the time is
        // 1 / k. In the third case k = 4/3: the course is (0,0,10), the relative velocity
        // (0,0,16), the time 12 / 16 = 0.75, and both are then at z = 7.5.
        const float time = (k.target - k.shooter).Magnitude() / relative.Magnitude();
        const Engine::Vector3 miss = (k.shooter + course * time) - (k.target + k.velocity * time);
        EXPECT_LT(miss.Magnitude(), 1e-3f) << k.target.x << "," << k.target.z;
    }
    // A target on the shooter: nothing to solve.
    const Engine::Vector3 onTop = ShootController::CalculateInterceptCourse({1, 0, 1}, {}, {1, 0, 1}, 20);
    EXPECT_FALSE(std::isfinite(onTop.x));
}

class ShootingTest : public Testing::ControlsWorld {
protected:
    // The player at the origin facing +z, driven by hand, armed with `weapon`.
    Fighter* Shooter(const std::string& weapon = "TestWeapons\\Pistol") {
        Fighter* c = SpawnCharacter("shooter", {});
        MakePlayer(c, hand);
        Arm(c, weapon);
        return c;
    }
    Testing::HandInput hand;
};

TEST_F(ShootingTest, MountingClonesATemplateIntoTheSlotAndAnnouncesIt) {
    std::vector<std::pair<Fighter*, Weapons::Weapon*>> set;
    Events::SetWeaponEvent::Callback listener{[&](Fighter* c, Weapons::Weapon* w) { set.emplace_back(c, w); }};
    Events::EventManager::OnWeaponSet.AddListener(listener);
    Fighter* c = Shooter();
    Weapons::Weapon* first = c->ShootController->Weapon.Get();
    ASSERT_NE(first, nullptr);
    const Engine::Ref<Weapons::Weapon> firstRef(first);
    EXPECT_FALSE(first->Host().IsTemplate());
    EXPECT_EQ(first->Host().Parent(), c->Host().FindChild("WeaponSlot"));
    EXPECT_EQ(first->GetOwner(), &c->Host());

    // Another one replaces it; a weapon already in the scene is used as it is.
    Engine::SceneObject& loose = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("TestWeapons\\Fan"));
    // The loose weapon is an instance and not a template, so SetWeapon takes this very object and
    // leaves it where it is in the scene, hence the null parent below.
    c->ShootController->SetWeapon(loose.GetComponent<Weapons::Weapon>());
    t.Frames(1);
    EXPECT_FALSE(static_cast<bool>(firstRef)) << "the previous weapon is destroyed";
    EXPECT_EQ(c->ShootController->Weapon.Get(), loose.GetComponent<Weapons::Weapon>());
    EXPECT_EQ(loose.Parent(), nullptr);
    // The closure writes to the local `set`, so it leaves the hub before ASSERT_EQ gets a chance
    // to return early.
    Events::EventManager::OnWeaponSet.RemoveListener(listener);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].first, c);
    EXPECT_EQ(set[1].second, loose.GetComponent<Weapons::Weapon>());
}

TEST_F(ShootingTest, AnAttackRequestShootsOneFrameLaterAndRepeatsBeforeItLandFireOnce) {
    Fighter* c = Shooter();
    t.Frames(1);  // the weapon's values arrive
    Weapons::Weapon* w = c->ShootController->Weapon.Get();
    Events::EventManager::OnControllerInited.Invoke(&hand);  // as the sticks do at their first frame
    ASSERT_EQ(w->CurrentBulletsInHolder(), 6);
    hand.attack.Invoke(true);
    hand.attack.Invoke(false);  // the value is not used
    // Three requests before one frame cost one bullet, 6 to 5: a request marks a shot as wanted
    // and is not counted.
    hand.attack.Invoke(true);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 6) << "the shot lands in the next frame";
    t.Frames(1);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 5);
    t.Frames(5);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 5);
    // While the weapon cannot shoot, requests do nothing.
    w->CurrentReloadTime = 1;
    hand.attack.Invoke(true);
    t.Frames(1);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 5);
}

// An announcement goes out to all who listen on the hub, so a shoot controller has to tell its own
// character's input from another's. Two frames are one more than a shot needs to land.
TEST_F(ShootingTest, RequestsOfAControllerThatIsNotItsOwnAreNotHeard) {
    Fighter* c = Shooter();
    t.Frames(1);
    Testing::HandInput stranger;
    Events::EventManager::OnControllerInited.Invoke(&stranger);
    stranger.attack.Invoke(true);
    t.Frames(2);
    EXPECT_EQ(c->ShootController->Weapon->CurrentBulletsInHolder(), 6);
}

TEST_F(ShootingTest, AWeaponHitOnACharacterTakesOneDamageReadAndOtherHitsNothing) {
    Fighter* c = Shooter();
    Fighter* target = SpawnCharacter("target", {0, 0, 4});
    Engine::SceneObject& wall = t.runtime.CreateObject("wall");
    t.Frames(1);
    Weapons::Weapon* w = c->ShootController->Weapon.Get();
    // Raising OnHit directly leaves out flight and collision, so just the step from hit to damage
    // is tested. The wall has no character and the last hit no object at all; neither may crash or
    // cost anyone health.
    w->OnHit.Invoke(w, &target->Host(), {});
    w->OnHit.Invoke(w, &wall, {});
    w->OnHit.Invoke(w, nullptr, {});
    EXPECT_EQ(target->GetHealth(), 100 - 25);
}

TEST_F(ShootingTest, AKillFinishesTheKillersReloadOnTheNextFrame) {
    Fighter* c = Shooter();
    Fighter* victim = SpawnCharacter("victim", {0, 0, 4});
    Fighter* other = SpawnCharacter("other", {4, 0, 0});
    MakeBot(other);
    Arm(other, "TestWeapons\\Pistol");
    t.Frames(1);
    Weapons::Weapon* w = c->ShootController->Weapon.Get();
    Weapons::Weapon* theirs = other->ShootController->Weapon.Get();
    w->SetCurrentBulletsInHolder(1);
    w->Shoot();  // the last bullet: the reload starts
    theirs->SetCurrentBulletsInHolder(1);
    theirs->Shoot();
    t.Frames(3);
    // Guards the check after the kill: with more than a second still to run, a reload time of zero
    // can't be the reload's natural end.
    ASSERT_GT(w->CurrentReloadTime, 1.0f);
    ASSERT_EQ(w->CurrentBulletsInHolder(), 0);

    victim->SetHealth(10);
    victim->TakeDamage(w);
    ASSERT_TRUE(victim->IsDead);
    // The time is cleared inside TakeDamage itself, while the refill of the holder is left to the
    // frame that follows.
    EXPECT_EQ(w->CurrentReloadTime, 0.0f);
    t.Frames(1);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 6) << "the holder is full on the next frame";
    EXPECT_GT(theirs->CurrentReloadTime, 1.0f) << "only the killer's weapon";
    EXPECT_EQ(theirs->CurrentBulletsInHolder(), 0);
}

TEST_F(ShootingTest, ABotsWeaponNeverShowsTheProjectilesWaitingInItsSlots) {
    Fighter* bot = SpawnCharacter("bot", {});
    MakeBot(bot);
    Fighter* player = Shooter("TestWeapons\\Quad");
    Weapons::ProjectileWeapon* botWeapon = Arm(bot, "TestWeapons\\Quad");
    // Collects the renderers of the projectiles sitting under the slots. It is called anew each
    // round because a volley takes projectiles out, and pointers from before it would not describe
    // the refill.
    auto seated = [](Weapons::ProjectileWeapon* w) {
        std::vector<Engine::MeshRenderer*> shown;
        for (const auto& slot : w->ProjectileSlots)
            for (auto* p : slot->GetComponentsInChildren<Weapons::Projectile>(true))
                for (auto* r : p->Host().GetComponentsInChildren<Engine::MeshRenderer>(true)) shown.push_back(r);
        return shown;
    };
    auto* playerWeapon = dynamic_cast<Weapons::ProjectileWeapon*>(player->ShootController->Weapon.Get());
    EXPECT_FALSE(botWeapon->Throwing);
    EXPECT_TRUE(playerWeapon->Throwing);
    // Round 0 checks the projectiles present once the weapon is armed, round 1 those of the
    // refill, so hiding them just once at mounting would fail.
    for (int round = 0; round < 2; ++round) {
        const auto botShown = seated(botWeapon);
        const auto playerShown = seated(playerWeapon);
        ASSERT_EQ(botShown.size(), 4u);
        ASSERT_EQ(playerShown.size(), 4u);
        for (auto* r : botShown) EXPECT_FALSE(r->Enabled()) << "round " << round;
        for (auto* r : playerShown) EXPECT_TRUE(r->Enabled()) << "round " << round;
        // A volley and the refill of the slots after it.
        t.Frames(1);
        botWeapon->Shoot();
        playerWeapon->Shoot();
        t.Frames(30);
    }
}

// ---- Auto-aim ----

class AutoAimTest : public ShootingTest {
protected:
    // The angle between the shooter's facing and the flat line from its muzzle to `target`.
    float AimError(Fighter* target) const {
        // Aiming lines up the shot and not the body, so the line starts at the barrel. Dropping y
        // keeps a height difference between muzzle and target out of the angle. Arena has to run
        // first, as it sets `shooter`.
        Engine::Vector3 line = target->Host().Position() - shooter->ShootController->Weapon->GetBarrel()->Position();
        line.y = 0;
        return Engine::Vector3::Angle(shooter->Host().Forward(), line);
    }
    // The shooter at the origin and enemies at the given positions, all announced and in a match.
    std::vector<Fighter*> Arena(std::vector<Engine::Vector3> positions) {
        // Everyone is spawned and gets a frame before StartMatch, because the enemy list is drawn
        // up at the start of the match. The result keeps the order of `positions`, and the tests
        // index it that way.
        shooter = Shooter();
        std::vector<Fighter*> enemies;
        for (size_t i = 0; i < positions.size(); ++i) {
            enemies.push_back(SpawnCharacter("enemy" + std::to_string(i), positions[i]));
            MakeBot(enemies.back());
        }
        t.Frames(1);
        StartMatch();
        return enemies;
    }
    Fighter* shooter = nullptr;
};

TEST_F(AutoAimTest, TheEnemyListIsEveryOtherCharacterAtTheStartOfTheMatch) {
    const auto enemies = Arena({{0, 0, 5}, {3, 0, 0}});
    const auto& list = shooter->ShootController->Enemies();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Get(), enemies[0]);
    EXPECT_EQ(list[1].Get(), enemies[1]);
    // Later arrivals are not added.
    Fighter* late = SpawnCharacter("late", {1, 0, 1});
    Events::EventManager::OnPlayerSpawned.Invoke(late);
    EXPECT_EQ(shooter->ShootController->Enemies().size(), 2u);
}

TEST_F(AutoAimTest, TheNearestQualifyingEnemyAndTheFirstOfEquals) {
    const auto enemies = Arena({{0, 0, 6}, {6, 0, 0}, {0, 0, -6}, {8, 0, 0}});
    ShootController& s = *shooter->ShootController;
    EXPECT_EQ(s.FindNearestEnemy(0, 10), enemies[0]) << "three at exactly 6: the first listed";
    // Each step takes out the current winner, so the answer moves along the tie: enemies 0, 1 and
    // 2 all stand at 6, in listed order.
    enemies[0]->Invisibility->SetInvisibilityIterator(1);  // in a hide zone
    EXPECT_EQ(s.FindNearestEnemy(0, 10), enemies[1]);
    enemies[1]->IsDead = true;
    EXPECT_EQ(s.FindNearestEnemy(0, 10), enemies[2]);
    EXPECT_EQ(s.FindNearestEnemy(7, 10), enemies[3]) << "the minimum distance counts";
    EXPECT_EQ(s.FindNearestEnemy(0, 5), nullptr);
}

// In a crowd, after moves with no frame in between, the search still gives what a walk over
// the whole enemy list gives; a character that came after the match started is no enemy.
TEST_F(AutoAimTest, InACrowdTheNearestQualifyingEnemyIsTheOneTheWholeListGives) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> along(-14.0f, 14.0f);
    std::vector<Engine::Vector3> spots;
    for (int i = 0; i < 40; ++i) spots.push_back({along(random), 0, along(random)});
    spots.push_back(spots[5]);  // two on one spot: the first listed wins
    const auto enemies = Arena(spots);
    enemies[9]->IsDead = true;
    ShootController& s = *shooter->ShootController;
    // The plain walk serves as the reference. It compares squared distances and lets both limits
    // in, and the strict `<` keeps the first listed on a tie. However FindNearestEnemy searches,
    // it has to agree on all of this.
    auto expected = [&](float minimum, float maximum) {
        Fighter* best = nullptr;
        float bestDistance = 0;
        for (const auto& ref : s.Enemies()) {
            Fighter* e = ref.Get();
            if (!e || e->IsDead || !e->IsVisible()) continue;
            const float d = (e->Host().Position() - shooter->Host().Position()).SqrMagnitude();
            if (d < minimum * minimum || d > maximum * maximum) continue;
            if (!best || d < bestDistance) {
                best = e;
                bestDistance = d;
            }
        }
        return best;
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // 0 to 30 takes in the whole field: the shooter stays within 4.2 of the middle on each
        // axis and the enemies within 14, so the largest gap is 18.2 * √2, about 25.7.
        for (auto [minimum, maximum] : {std::pair{0.0f, 10.0f}, {0.0f, 3.0f}, {4.0f, 9.0f}, {0.0f, 30.0f}}) {
            Fighter* want = expected(minimum, maximum);
            EXPECT_EQ(s.FindNearestEnemy(minimum, maximum), want) << minimum << " to " << maximum;
        }
        // No frame runs between these moves and the next search, so positions remembered from the
        // last frame would give a stale answer.
        for (Fighter* e : enemies) e->Host().SetPosition({along(random), 0, along(random)});
        enemies[5]->Host().SetPosition(enemies[40]->Host().Position());
        shooter->Host().SetPosition({along(random) * 0.3f, 0, along(random) * 0.3f});
    }
    Fighter* late = SpawnCharacter("late", shooter->Host().Position() + Engine::Vector3{0.5f, 0, 0});
    // Being in the room's character list makes it a candidate for a search over the room, while
    // `expected` walks Enemies() and can't see it.
    rooms->Characters.emplace_back(late);
    Fighter* want = expected(0, 10);
    // With no enemy in range both sides would be null and the comparison would prove nothing.
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(s.FindNearestEnemy(0, 10), want) << "the late arrival beside the shooter is not aimed at";
}

TEST_F(AutoAimTest, AHiddenEnemyCloseByIsPassedOverForAVisibleOneFurther) {
    const auto enemies = Arena({{2, 0, 0}, {0, 0, 5}});
    enemies[0]->Invisibility->SetInvisibilityIterator(1);  // in a hide zone
    EXPECT_EQ(shooter->ShootController->FindNearestEnemy(0, 10), enemies[1]);
    // The visible enemy is straight ahead on +z and the hidden one off to the side on +x, so
    // aiming at the wrong one would leave an error of about a right angle.
    t.Frames(60);
    EXPECT_TRUE(shooter->ShootController->LookingAtEnemy);
    EXPECT_LT(AimError(enemies[1]), 0.5f);
}

TEST_F(AutoAimTest, AnEnemyAtExactlyTheRangeQualifiesAndOneJustBeyondDoesNot) {
    const auto enemies = Arena({{10, 0, 0}});  // the range of the test weapons is 10
    EXPECT_FLOAT_EQ(shooter->ShootController->Weapon->Range(), 10.0f);
    EXPECT_EQ(shooter->ShootController->FindNearestEnemy(0, 10), enemies[0]);
    t.Frames(1);
    EXPECT_TRUE(shooter->ShootController->LookingAtEnemy);
    enemies[0]->Host().SetPosition({10.01f, 0, 0});
    EXPECT_EQ(shooter->ShootController->FindNearestEnemy(0, 10), nullptr);
    t.Frames(1);
    EXPECT_FALSE(shooter->ShootController->LookingAtEnemy);
}

TEST_F(AutoAimTest, AutoAimTurnsTowardTheLedTargetAndTheWalkDoesNotTurnThen) {
    const auto enemies = Arena({{6, 0, 0}});
    hand.move = {0, 0, 1};  // walking away from it
    // A quarter of the way per frame leaves 0.75^45 of the first angle, next to nothing. The error
    // that remains comes from the target's direction shifting as the shooter walks.
    t.Frames(45);
    EXPECT_TRUE(shooter->ShootController->LookingAtEnemy);
    EXPECT_LT(AimError(enemies[0]), 3.0f) << "measured from the muzzle; a quarter of the way each frame lags a little while walking";

    // It runs off out of range: the walk turns the character again.
    enemies[0]->Host().SetPosition({30, 0, 0});
    t.Frames(45);
    EXPECT_FALSE(shooter->ShootController->LookingAtEnemy);
    EXPECT_LT(Engine::Vector3::Angle(shooter->Host().Forward(), {0, 0, 1}), 1.0f);
}

TEST_F(AutoAimTest, AMovingTargetIsLedAndAnUncatchableOneLeavesTheFacing) {
    const auto enemies = Arena({{0, 0, 8}});
    auto* runner = dynamic_cast<Character::MockPlayerController*>(enemies[0]->PlayerController->GetPlayerController());
    ASSERT_NE(runner, nullptr);
    // For a target crossing at a right angle the lead is asin(5.5 / 20), about 16 degrees, well
    // over the 5 asked for below.
    runner->MovingResultVector = {1, 0, 0};  // crossing at 5.5 units a second, the bullets fly at 20
    t.Frames(20);
    const Engine::Vector3 toTarget = (enemies[0]->Host().Position() - shooter->Host().Position()).Normalized();
    const Engine::Vector3 facing = shooter->Host().Forward();
    // The cross product of +z and +x points along +y, so a positive y means the facing is turned
    // from the target toward +x.
    EXPECT_GT(Engine::Vector3::Cross(toTarget, facing).y, 0.0f) << "aims ahead of the runner, to its +x side";
    EXPECT_GT(Engine::Vector3::Angle(toTarget, facing), 5.0f);

    // Three times as fast as the bullets, sideways: no course, the facing stays.
    enemies[0]->Host().SetPosition({-4, 0, 7});
    // Seen from the origin, line (-4,0,7) and velocity (60,0,0) give 65k² - 480k + 3200 = 0, which
    // has no real root, so the course is NaN and must not reach the rotation. At a distance of
    // about 8.06 the enemy is still in range and stays the target.
    enemies[0]->PlayerController->CharacterSpeed = 60;
    t.Frames(1);
    const Engine::Quaternion held = shooter->Host().Rotation();
    t.Frames(3);
    // The flag says that an enemy has been chosen, not that a shot can reach it.
    EXPECT_TRUE(shooter->ShootController->LookingAtEnemy);
    EXPECT_LT(Engine::Quaternion::Angle(held, shooter->Host().Rotation()), 1e-3f);
}

TEST_F(AutoAimTest, WithoutARoomManagerThereIsNoMatchToListenTo) {
    t.runtime.Destroy(rooms->Host());
    t.Frames(1);
    Fighter* menuFigure = SpawnCharacter("figure", {});
    Fighter* nearby = SpawnCharacter("nearby", {0, 0, 3});
    Arm(menuFigure, "TestWeapons\\Pistol");
    t.Frames(1);
    Events::EventManager::OnPlayerSpawned.Invoke(nearby);
    // Armed and with a neighbour at 3, well inside the range of 10, the figure would aim if either
    // event had given it an enemy.
    Events::EventManager::OnMatchStarted.Invoke(nullptr);
    EXPECT_TRUE(menuFigure->ShootController->Enemies().empty());
    t.Frames(1);
    EXPECT_FALSE(menuFigure->ShootController->LookingAtEnemy);
}

}  // namespace
