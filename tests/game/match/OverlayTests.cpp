// The panels above the characters and the rings under them, on characters spawned by the room
// from the test templates: the health bar and its trailing red bar, the ammunition bar and its
// reload steps, the hide icon, and how death, respawn and the end of the match show and hide
// them.
#include <cmath>
#include <string>
#include <vector>

#include "Bots/BotController.h"
#include "Character/Invisibility.h"
#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "MatchFixture.h"
#include "Room/ISpawnManager.h"
#include "Room/RespawnManager.h"
#include "Room/DeathmatchRoom.h"
#include "Room/RoomManager.h"
#include "UI/CanvasAboveCharacter.h"
#include "UI/CircleUnderCharacter.h"
#include "Weapons/Weapon.h"
#include "engine/render/Camera.h"
#include "engine/render/GroundProjector.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace Development;
using Engine::Vector3;
using Testing::Blow;
using Testing::Fighter;
using Events::EventManager;

namespace {

// Length of one test frame in seconds, matching the 60 frames a second that Seconds assumes.
constexpr double Frame = 1.0 / 60.0;

// A deathmatch room with the player and seven bots, spawned and through their first frames.
class OverlayTest : public Testing::MatchWorld {
protected:
    // The camera, the eight spawn points and the mode are in place before the two frames in which
    // the RoomManager spawns the characters. The bots' controllers exist only after those frames,
    // which is why they are switched off last.
    OverlayTest() {
        rt().CreateObject("Camera").AddComponent<Engine::Camera>()->Host().SetPosition({0, 20, -12});
        for (int i = 0; i < 8; ++i) SpawnPoint({static_cast<float>(i) * 15.0f, 0, 0});
        game->SelectRoomMode(Room::RoomMode::Deathmatch);
        Engine::SceneObject& match = rt().CreateObject("Match");
        rooms = match.AddComponent<Room::RoomManager>();
        respawns = match.AddComponent<Room::RespawnManager>();
        // With equal bounds the delay is no longer a range: every bot comes back after one second,
        // and the tests on death time their waits by that.
        respawns->MinBotRespawnSeconds = respawns->MaxBotRespawnSeconds = 1;
        respawns->BotRespawnRadius = 1;
        Frames(2);
        // The bots stand still: nobody shoots at the bars being measured.
        for (const auto& ref : rooms->Characters)
            if (auto* brain = ref->Host().GetComponent<Bots::BotController>()) brain->SetEnabled(false);
    }
    // The player is the first entry of the list and the bots follow, so Bot(0) would return the
    // player. An index past the end throws instead of reading outside the list.
    Fighter* Player() { return rooms->Characters.front().Get(); }
    Fighter* Bot(size_t i = 1) { return rooms->Characters.at(i).Get(); }
    // Goes through the character's own reference. A search among its children would stop working
    // once the panel has left the hierarchy.
    static UI::CanvasAboveCharacter& Overlay(Fighter* f) { return *f->CanvasAboveCharacter; }
    // Asks for the canvas to be enabled and its object active. That differs from the panel object
    // being in the scene: a dead character's panel is still there, with nothing shown.
    static bool Shown(Fighter* f) { return Overlay(f).Canvas()->IsActiveAndEnabled(); }
    static const Engine::Text& HealthText(Fighter* f) {
        return *Overlay(f).Host().FindChild("Health/Number")->GetComponent<Engine::Text>();
    }
    // Counts on a default Blow being enough to kill a character at its template health. The death
    // goes through TakeDamage rather than through a health of 0 set by hand.
    void Kill(Fighter* f) {
        Blow blow;
        f->TakeDamage(&blow);
    }
    // Time is rounded to whole frames: 1.1 s is 66 frames, and a margin of 0.05 s is 3.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }

    Room::RoomManager* rooms = nullptr;
    Room::RespawnManager* respawns = nullptr;
};

// Right after spawning the panel is still a child of its character; after DetachSeconds it is a
// root object and has to follow by itself. The second loop moves and turns each character and
// expects the panel at the new position plus Offset one frame later, with its own turn still 0
// where a child would have turned by 90 degrees.
TEST_F(OverlayTest, EveryCharacterCarriesAPanelThatLeavesItsHierarchyAndFollowsIt) {
    ASSERT_EQ(rooms->Characters.size(), 8u);
    for (const auto& ref : rooms->Characters) {
        Fighter* f = ref.Get();
        ASSERT_TRUE(f->CanvasAboveCharacter) << f->Host().Name();
        EXPECT_EQ(Overlay(f).Character.Get(), f);
        EXPECT_TRUE(Overlay(f).Host().IsChildOf(f->Host()));
        EXPECT_EQ(Overlay(f).Canvas()->Mode, Engine::RenderMode::WorldSpace);
    }
    Seconds(UI::CanvasAboveCharacter::DetachSeconds + 0.05);
    for (const auto& ref : rooms->Characters) {
        Fighter* f = ref.Get();
        UI::CanvasAboveCharacter& overlay = Overlay(f);
        EXPECT_TRUE(overlay.Detached());
        EXPECT_EQ(overlay.Host().Parent(), nullptr);
        EXPECT_TRUE(Shown(f));
        // Whatever the character does, the panel keeps its own turn and only follows its position.
        f->Host().SetPosition(f->Host().Position() + Vector3{3, 0, 1});
        f->Host().SetEulerAngles({0, 90, 0});
        Frames(1);
        EXPECT_LT(Vector3::Distance(overlay.Host().Position(), f->Host().Position() + overlay.Offset), 1e-4f);
        EXPECT_NEAR(overlay.Host().EulerAngles().y, 0.0f, 1e-3f);
        EXPECT_EQ(overlay.Host().FindChild("Nickname")->GetComponent<Engine::Text>()->GetText(), f->PlayerInfo->Name);
    }
}

TEST_F(OverlayTest, TheMainBarJumpsAndTheRedBarSlidesFromTheOldShareToTheNew) {
    struct Case {
        int maximum, previous, next;
        // Both are shares of the maximum. The red bar moves evenly from the old share to the new
        // one, so half-way is their mean: from 130 of 130 to 65 of 130 it goes from 1.0 to 0.5 and
        // passes 0.75.
        float main, redAtHalf;  // main bar right after the change; the red bar half-way
        const char* text;
    };
    const std::vector<Case> cases = {
        {100, 100, 60, 0.6f, 0.8f, "60"},     // a hit
        {100, 60, 80, 0.8f, 0.7f, "80"},      // healed
        {100, 30, 0, 0.0f, 0.15f, "0"},       // down to nothing
        {130, 130, 65, 0.5f, 0.75f, "65"},    // a raised maximum counts
        {100, 40, 250, 1.0f, 0.7f, "100"},    // healing stops at the maximum
    };
    Fighter* bot = Bot();
    UI::CanvasAboveCharacter& overlay = Overlay(bot);
    overlay.HealthbarChangeSpeed = 1;  // the whole slide takes one second
    for (const Case& c : cases) {
        // The maximum is set first because SetHealth stops at it: 130 health under a maximum of
        // 100 would be cut to 100 and the case would start from the wrong share.
        bot->SetMaxHealth(c.maximum);
        bot->SetHealth(c.previous);
        // A full slide takes one second at this speed, so 1.1 s lets the red bar settle on the old
        // share before the measured change begins.
        Seconds(1.1);
        const float before = static_cast<float>(c.previous) / static_cast<float>(c.maximum);
        ASSERT_NEAR(overlay.RedHealthbarValue(), before, 1e-4f) << c.text;
        bot->SetHealth(c.next);
        EXPECT_NEAR(overlay.HealthbarValue(), c.main, 1e-4f) << c.text;
        // No frame has run since SetHealth. The main bar and the number have already changed,
        // while the red bar must still stand at the old share.
        EXPECT_NEAR(overlay.RedHealthbarValue(), before, 1e-4f) << "at 0, " << c.text;
        EXPECT_EQ(HealthText(bot).GetText(), c.text);
        Seconds(0.5);
        EXPECT_NEAR(overlay.RedHealthbarValue(), c.redAtHalf, 1e-3f) << "half-way, " << c.text;
        Seconds(0.5);
        EXPECT_NEAR(overlay.RedHealthbarValue(), c.main, 1e-3f) << "at the end, " << c.text;
        // Half a second past the end of the slide, to show that the red bar stops at the new share
        // and does not run beyond it.
        Seconds(0.5);
        EXPECT_NEAR(overlay.RedHealthbarValue(), c.main, 1e-4f) << "stays, " << c.text;
        bot->SetMaxHealth(100);
        bot->SetHealth(100);
    }
}

// The share has to be worked out again when only the maximum changes. 100 of 160 is 0.625,
// although the health and its number stay at 100; the later 120 of 160 gives 0.75. A bar that
// waited for a change of health would stay full until then.
TEST_F(OverlayTest, AChangeOfTheMaximumAloneShowsTheHealthAgainstTheNewMaximum) {
    Fighter* bot = Bot();
    UI::CanvasAboveCharacter& overlay = Overlay(bot);
    ASSERT_EQ(bot->GetHealth(), 100);
    bot->SetMaxHealth(160);  // a level gained: the maximum rises first
    EXPECT_NEAR(overlay.HealthbarValue(), 100.0f / 160.0f, 1e-5f) << "not a full bar";
    EXPECT_EQ(HealthText(bot).GetText(), "100");
    Seconds(1.5);
    EXPECT_NEAR(overlay.RedHealthbarValue(), 100.0f / 160.0f, 1e-4f);
    bot->SetHealth(120);
    EXPECT_NEAR(overlay.HealthbarValue(), 0.75f, 1e-5f);
    EXPECT_EQ(HealthText(bot).GetText(), "120");
}

TEST_F(OverlayTest, TheAmmoBarRefillsOneBulletPerShareOfTheReloadTime) {
    struct Case {
        int holder;
        float reload;
    };
    const std::vector<Case> cases = {{6, 1.2f}, {4, 2.0f}, {10, 1.5f}, {1, 0.9f}};
    Fighter* player = Player();
    UI::CanvasAboveCharacter& overlay = Overlay(player);
    Weapons::Weapon* weapon = player->ShootController->Weapon.Get();
    ASSERT_NE(weapon, nullptr);
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.holder) + " bullets, " + std::to_string(c.reload) + " s";
        weapon->MaxBulletsInHolder = c.holder;
        weapon->ReloadTime = c.reload;
        weapon->SetCurrentBulletsInHolder(c.holder);
        EXPECT_FLOAT_EQ(overlay.AmmoBarValue(), 1.0f) << what;
        weapon->SetCurrentBulletsInHolder(0);
        EXPECT_FLOAT_EQ(overlay.AmmoBarValue(), 0.0f) << what;
        weapon->StartRoutine(weapon->Reload());
        Frames(1);  // the panel sees the empty, reloading weapon and starts its animation
        ASSERT_TRUE(overlay.ReloadAnimationRunning()) << what;
        // The animation began during the frame that has just run, so its start lies one frame
        // before the present time.
        const double start = Now() - Frame;
        // The readings are taken half-way between two steps to keep them clear of the frame grid.
        // The shortest interval here is 0.15 s, or 9 frames, which leaves about 4 frames on either
        // side of a reading.
        const double interval = static_cast<double>(c.reload) / c.holder;
        // Half-way between two steps: k steps taken.
        for (int k = 0; k < c.holder; ++k) {
            while (Now() - start < (k + 0.5) * interval) Frames(1);
            EXPECT_NEAR(overlay.AmmoBarValue(), static_cast<float>(k) / static_cast<float>(c.holder), 1e-4f)
                << what << ", step " << k;
        }
        // The last reading came half an interval before the end of the reload. This wait goes well
        // past that end, so the value checked below is the one left by the refill.
        Seconds(interval + c.reload * 0.5 + 0.1);
        EXPECT_FALSE(overlay.ReloadAnimationRunning()) << what;
        EXPECT_FLOAT_EQ(overlay.AmmoBarValue(), 1.0f) << what << ": the refill sets the exact value";
    }
}

TEST_F(OverlayTest, AWeaponAnnouncedBeforeItsFirstFrameShowsAnEmptyBarAndNoNumberThatIsNot) {
    Fighter* player = Player();
    UI::CanvasAboveCharacter& overlay = Overlay(player);
    Weapons::Weapon* typer = nullptr;
    for (Weapons::Weapon* w : game->WeaponRepository().Weapons())
        if (w->Name == "Typer") typer = w;
    ASSERT_NE(typer, nullptr);
    // Neither -1 is a value the checks below accept, so they also fail if the probe was not
    // called.
    float seen = -1;
    int holderWhenSeen = -1;
    // Runs inside SetWeapon, at the moment the weapon is announced and before any frame. The
    // weapon's holder size is still 0 then, so a plain share of bullets would be 0 divided by 0;
    // the bar must read exactly 0.
    const Events::SetWeaponEvent::Callback probe([&](Fighter* c, Weapons::Weapon* w) {
        if (c != player) return;
        seen = overlay.AmmoBarValue();
        holderWhenSeen = w->MaxBulletsInHolder;
    });
    EventManager::OnWeaponSet.AddListener(probe);
    player->ShootController->SetWeapon(typer);
    // The probe refers to local variables of this test, so it has to be taken off the shared event
    // before they go out of scope.
    EventManager::OnWeaponSet.RemoveListener(probe);
    EXPECT_EQ(holderWhenSeen, 0) << "announced before its first frame";
    EXPECT_TRUE(std::isfinite(seen));
    EXPECT_EQ(seen, 0.0f);
    // Empty and "reloading" with no holder yet: the animation has nothing to count.
    Weapons::Weapon* mounted = player->ShootController->Weapon.Get();
    // Makes the weapon look as if it were reloading while its holder size is still 0, so there is
    // no number of steps to divide the time by. The one frame that follows fills in the holder,
    // and the bar must come out full with no animation started.
    mounted->CurrentReloadTime = 1;
    Frames(1);
    EXPECT_FALSE(overlay.ReloadAnimationRunning());
    EXPECT_GT(mounted->MaxBulletsInHolder, 0) << "its first frame has run";
    EXPECT_FLOAT_EQ(overlay.AmmoBarValue(), 1.0f);
    EXPECT_TRUE(std::isfinite(overlay.RedHealthbarValue()));
}

TEST_F(OverlayTest, OnlyThePlayersPanelShowsAmmunitionAndTheHideIcon) {
    Fighter* player = Player();
    Fighter* bot = Bot();
    UI::CanvasAboveCharacter& mine = Overlay(player);
    UI::CanvasAboveCharacter& theirs = Overlay(bot);
    EXPECT_TRUE(mine.AmmoBar->Host().ActiveInHierarchy());
    EXPECT_FALSE(theirs.AmmoBar->Host().ActiveInHierarchy());
    EXPECT_EQ(mine.HealthIcon->Color, mine.AllyHealthIconColor);
    EXPECT_EQ(theirs.HealthIcon->Color, theirs.EnemyHealthIconColor);
    auto fill = [](UI::CanvasAboveCharacter& o) {
        return o.Host().FindChild("Health/Bar/Fill")->GetComponent<Engine::Image>()->Color;
    };
    EXPECT_EQ(fill(mine), mine.AllyColor);
    EXPECT_EQ(fill(theirs), theirs.EnemyColor);
    EXPECT_EQ(mine.BackHealthbarImage->Color, mine.BackHealthbarAllyColor);
    EXPECT_EQ(theirs.BackHealthbarImage->Color, theirs.BackHealthbarEnemyColor);

    // Both in hide zones, too far apart to see each other.
    bot->Host().SetPosition(player->Host().Position() + Engine::Vector3{10, 0, 0});
    // The states go on, off and on again, so both changes are covered. The bot is hidden in step
    // with the player but its icon must stay off: the icon depends on whose panel it is, not only
    // on being hidden.
    for (bool hidden : {true, false, true}) {
        player->Invisibility->SetInvisibilityIterator(hidden ? 1 : 0);
        bot->Invisibility->SetInvisibilityIterator(hidden ? 1 : 0);
        Frames(1);
        ASSERT_EQ(player->IsVisible(), !hidden);
        EXPECT_EQ(mine.HideIcon->Enabled(), hidden);
        EXPECT_FALSE(theirs.HideIcon->Enabled());
    }
    // The rings: everybody else's is the enemy's colour, the player's stays the template's.
    auto ring = [](Fighter* f) {
        return f->Host().FindChild("CircleUnderCharacter")->GetComponent<UI::CircleUnderCharacter>();
    };
    ASSERT_TRUE(ring(player) && ring(bot));
    EXPECT_EQ(ring(bot)->Projector()->Material.Color, ring(bot)->EnemyColor.Color);
    // Only a difference from the enemy colour is checked, so the template may give the player's
    // ring any other colour.
    EXPECT_NE(ring(player)->Projector()->Material.Color, ring(player)->EnemyColor.Color);
    ring(bot)->SetActive(false);
    EXPECT_FALSE(ring(bot)->Projector()->Enabled());
}

TEST_F(OverlayTest, DeathHidesThePanelRespawnShowsItAndTheEndOfTheMatchHidesEveryOne) {
    // Long enough for the panels to detach. A panel still under its character would be tested for
    // something else, as the case of an early death further down shows.
    Seconds(0.2);
    Fighter* player = Player();
    Fighter* bot = Bot();
    // Left at 1 through death and respawn, so the hide icon has to be on again when the player
    // comes back.
    player->Invisibility->SetInvisibilityIterator(1);  // in a hide zone
    Frames(1);
    for (Fighter* f : {player, bot}) {
        Kill(f);
        EXPECT_FALSE(Shown(f)) << f->Host().Name();
        EXPECT_TRUE(Overlay(f).Host().ActiveInHierarchy()) << "the detached panel stays in the scene";
    }
    // The bot comes back by itself; the player by the routine the match screens run.
    Seconds(1.1);
    EXPECT_FALSE(bot->IsDead);
    EXPECT_TRUE(Shown(bot));
    EXPECT_FALSE(Shown(player));
    // The bots' delay has passed and the player is still dead, so nothing brings it back but this
    // routine. With a wait of 0 it is alive after the next frame.
    respawns->StartRoutine(respawns->Respawn(player, 0));
    Frames(1);
    EXPECT_FALSE(player->IsDead);
    EXPECT_TRUE(Shown(player));
    EXPECT_TRUE(Overlay(player).HideIcon->Enabled()) << "still hidden";
    EXPECT_TRUE(Overlay(player).AmmoBar->Host().ActiveInHierarchy());
    EXPECT_FALSE(Overlay(bot).AmmoBar->Host().ActiveInHierarchy());
    EXPECT_FALSE(Overlay(bot).HideIcon->Enabled());
    EXPECT_EQ(HealthText(player).GetText(), "100");
    EXPECT_EQ(HealthText(bot).GetText(), "100");

    // Added only now, because the steps before it need no room object. The two frames let it start
    // before FinishMatch, which must then hide the panels of all eight characters, including the
    // six that did not die.
    auto* room = rt().CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
    Frames(2);
    room->FinishMatch();
    for (const auto& ref : rooms->Characters) EXPECT_FALSE(Shown(ref.Get())) << ref->Host().Name();
}

TEST_F(OverlayTest, SwitchingTheRenderersSwitchesThePanelAndANicknameLastsOneFrame) {
    Seconds(0.2);
    Fighter* bot = Bot(2);
    UI::CanvasAboveCharacter& overlay = Overlay(bot);
    bot->SetRendererState(false);
    EXPECT_FALSE(Shown(bot));
    EXPECT_TRUE(bot->Host().ActiveSelf()) << "the character itself stays active";
    bot->SetRendererState(true);
    EXPECT_TRUE(Shown(bot));
    // A switched-off panel ignores the calls.
    overlay.SetEnabled(false);
    // With the panel component switched off, SetCanvasState(false) must change nothing, so the
    // canvas is still enabled afterwards.
    overlay.SetCanvasState(false);
    EXPECT_TRUE(overlay.Canvas()->Enabled());
    overlay.SetEnabled(true);

    const Engine::Text& nickname = *overlay.Host().FindChild("Nickname")->GetComponent<Engine::Text>();
    // The panel writes the name from PlayerInfo again on its next frame, so a text set from
    // outside is gone after that frame. A lasting change has to be made in PlayerInfo.
    overlay.SetNickname("Somebody else");
    EXPECT_EQ(nickname.GetText(), "Somebody else");
    Frames(1);
    EXPECT_EQ(nickname.GetText(), bot->PlayerInfo->Name);
}

TEST_F(OverlayTest, ADeathWithinTheDetachDelayStillLeavesTheHierarchyAfterTheRespawn) {
    // A fresh bot, killed in the frame after its first one: its panel's routine stopped with it.
    const Engine::SceneObject* bob = rt().Resources().LoadTemplate("Characters\\Bob");
    ASSERT_NE(bob, nullptr);
    // Spawned by hand because the fixture's characters have already had their first frames. This
    // one joins the room's list like the others, so that it is brought back after its death.
    Engine::SceneObject& clone = rt().Instantiate(*bob, Vector3{60, 0, 30}, Engine::Quaternion::Identity());
    Fighter* late = clone.GetComponent<Fighter>();
    late->SetBotState(true, Bots::BotDifficulty::Easy);
    rooms->Characters.emplace_back(late);
    SpawnPoint({60, 0, 60});  // the others stand on theirs
    Frames(2);
    Kill(late);
    ASSERT_TRUE(Overlay(late).Host().IsChildOf(late->Host()));
    // Longer than the detach delay but shorter than the one second to the respawn. The panel is
    // still attached after it, so the detaching was stopped by the death and not merely late.
    Seconds(0.5);
    EXPECT_TRUE(late->IsDead) << "one second to come back";
    EXPECT_FALSE(Overlay(late).Detached());
    // Stops on the very frame of the respawn, so the next checks still see the panel as a child,
    // before a new detach delay has run. Half a second of the wait is already over, so 60 frames
    // leave room to spare.
    for (int i = 0; i < 60 && late->IsDead; ++i) Frames(1);
    ASSERT_FALSE(late->IsDead);
    EXPECT_TRUE(Overlay(late).Host().IsChildOf(late->Host()));
    EXPECT_TRUE(Shown(late));
    Seconds(UI::CanvasAboveCharacter::DetachSeconds + 0.05);
    EXPECT_TRUE(Overlay(late).Detached());
    EXPECT_EQ(Overlay(late).Host().Parent(), nullptr);
    EXPECT_TRUE(Shown(late));
}

// The panel must have detached first: as a root object it is not destroyed along with the
// character, and the reference taken before Destroy remains usable. Once the character is gone the
// panel hides its canvas and stays exactly where it was, so the positions are compared without a
// tolerance.
TEST_F(OverlayTest, APanelWhoseCharacterIsGoneStopsAndHides) {
    Seconds(0.2);
    Fighter* bot = Bot(3);
    UI::CanvasAboveCharacter& overlay = Overlay(bot);
    const Vector3 at = overlay.Host().Position();
    rt().Destroy(bot->Host());
    Frames(2);
    EXPECT_FALSE(overlay.Canvas()->Enabled());
    EXPECT_EQ(overlay.Host().Position(), at);
}

}  // namespace
