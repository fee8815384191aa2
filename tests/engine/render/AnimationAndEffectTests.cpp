// Animator parameters, states, triggers and override sets; clip playback; particle bursts.
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/render/Animator.h"
#include "engine/render/Presentation.h"
#include "engine/render/ClipPlayer.h"
#include "engine/render/ParticleBurst.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

// The macro must expand to a string literal, since the path is built by joining two adjacent
// literals at compile time.
constexpr const char* RenderData = THICKET_TEST_DATA_DIR "/render";

// A little fighter with the bones the test library animates.
struct Fighter : ::testing::Test {
    // GoogleTest makes a new fixture for each test, so each one starts with its own runtime and a
    // fighter at rest. The pointers below refer to objects created in this runtime.
    Testing::TestRuntime t{RenderData};
    SceneObject* root = nullptr;
    SceneObject* body = nullptr;
    SceneObject* armR = nullptr;
    SceneObject* legL = nullptr;
    SceneObject* weapon = nullptr;
    Animator* animator = nullptr;

    // The positions set here are the rest pose that later tests expect back. The weapon hangs
    // below the arm and the arm below the body, while the leg hangs directly from the root and so
    // does not follow the body. The animator is added when the bones are already in place.
    void SetUp() override {
        root = &t.runtime.CreateObject("Fighter");
        body = &t.runtime.CreateObject("Body", root);
        body->SetLocalPosition({0, 1, 0});
        armR = &t.runtime.CreateObject("ArmR", body);
        armR->SetLocalPosition({0.4f, 0.3f, 0});
        legL = &t.runtime.CreateObject("LegL", root);
        weapon = &t.runtime.CreateObject("Weapon", armR);
        weapon->SetLocalPosition({0, -0.5f, 0.2f});
        animator = root->AddComponent<Animator>();
        animator->SetOverrideSet("Light");
    }
    // How far a bone hanging down is swung forward and up about its x axis, in degrees (-90:
    // pointing ahead, -150: raised above ahead), without Euler-angle ambiguity.
    static float Pitch(const SceneObject& bone) {
        // Turns the downward direction by the bone's rotation and measures where it ends. Unturned
        // it is (0, -1, 0), giving atan2(0, 1) = 0; pointing ahead it is (0, 0, 1), giving
        // atan2(-1, 0) = -90 degrees.
        const Vector3 d = bone.LocalRotation() * Vector3(0, -1, 0);
        return std::atan2(-d.z, -d.y) * Mathf::Rad2Deg;
    }
    float ArmPitch() const { return Pitch(*armR); }
};

}  // namespace

TEST_F(Fighter, ParametersByNameAndById) {
    // A parameter that was never set reads as 0 or false. The HasParameter check comes after these
    // reads, so it also shows that reading does not create the parameter.
    EXPECT_FLOAT_EQ(animator->GetFloat("Move"), 0.0f);
    EXPECT_FALSE(animator->GetBool("Dead"));
    EXPECT_FALSE(animator->HasParameter("Move"));

    animator->SetFloat("Move", 0.75f);
    animator->SetBool("Dead", true);
    EXPECT_TRUE(animator->HasParameter("Move"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Move"), 0.75f);
    // A name and its hash reach the same value, and the two forms can be mixed: the trigger below
    // is set by hash and reset by name.
    EXPECT_FLOAT_EQ(animator->GetFloat(Animator::StringToHash("Move")), 0.75f);
    EXPECT_TRUE(animator->GetBool("Dead"));

    const int shot = Animator::StringToHash("Shot");
    animator->SetTrigger(shot);
    EXPECT_TRUE(animator->IsTriggerSet(shot));
    animator->ResetTrigger("Shot");
    EXPECT_FALSE(animator->IsTriggerSet(shot));
    EXPECT_NE(Animator::StringToHash("Move"), Animator::StringToHash("Vertical"));

    // A NaN is stored as 0, so the 0.75 set before is replaced and not kept.
    animator->SetFloat("Move", std::nanf(""));
    EXPECT_FLOAT_EQ(animator->GetFloat("Move"), 0.0f);
}

TEST_F(Fighter, ParametersPickTheStateAndItsPoseMovesTheBones) {
    // The animator picks its state during a frame, so at least one must run before the state or
    // the pose is read.
    t.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_NEAR(ArmPitch(), -90.0f, 0.1f);

    animator->SetFloat("Move", 1.0f);
    t.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Run");
    // Both start far beyond any angle, so the first sample replaces them.
    float swingMin = 1e9f, swingMax = -1e9f;
    // A frame is a sixtieth of a second, so 60 of them cover one full swing of the leg and are
    // sure to pass both ends. The limits of 25 degrees leave room below the full 30 for sampling
    // and for the fade into the state.
    for (int i = 0; i < 60; ++i) {
        t.Frames(1);
        const float pitch = Pitch(*legL);
        swingMin = std::min(swingMin, pitch);
        swingMax = std::max(swingMax, pitch);
    }
    EXPECT_GT(swingMax, 25.0f);  // the leg swings +-30 degrees once a second while running
    EXPECT_LT(swingMin, -25.0f);

    animator->SetBool("Dead", true);  // the first state in the list wins
    // Move is still 1, so this also shows Die taking over from Run. Twenty frames are a third of a
    // second, well past the fade, so the pose has settled.
    t.Frames(20);
    EXPECT_EQ(animator->CurrentState(), "Die");
    EXPECT_NEAR(body->LocalPosition().y, 0.0f, 1e-4);  // 1 at rest, 1 lower in the pose
}

TEST_F(Fighter, StatesCrossFade) {
    t.Frames(1);
    animator->SetBool("Dead", true);
    t.Frames(1);  // one frame of the 0.1 s fade: a sixth of the way
    // A sixth of the way from 1 to 0 is about 0.83. The wide limits check only that the fade has
    // begun and is not finished, whatever its curve.
    EXPECT_GT(body->LocalPosition().y, 0.5f);
    EXPECT_LT(body->LocalPosition().y, 1.0f);
    t.Frames(10);
    EXPECT_NEAR(body->LocalPosition().y, 0.0f, 1e-4);
}

TEST_F(Fighter, ATriggerPlaysItsActionOnceAndIsConsumed) {
    t.Frames(1);
    // Taken after a frame in Idle and before the trigger, so the recoil is measured against the
    // weapon's place in that pose.
    const float restZ = weapon->LocalPosition().z;
    animator->SetTrigger("Shot");
    t.Frames(2);
    // GetBool also reads triggers. False here means that starting the action used the trigger up,
    // so the action will not start a second time.
    EXPECT_FALSE(animator->GetBool("Shot"));
    EXPECT_TRUE(animator->IsPlayingAction("Shoot"));
    EXPECT_LT(weapon->LocalPosition().z, restZ - 0.1f);  // recoil
    // With the two frames above this makes 14, or about 0.23 s, just beyond the length of the
    // action.
    t.Frames(12);  // the 0.2 s action is over
    EXPECT_FALSE(animator->IsPlayingAction("Shoot"));
    EXPECT_NEAR(weapon->LocalPosition().z, restZ, 1e-5);
}

TEST_F(Fighter, SwappingTheOverrideSetChangesPosesNotTheStateLogic) {
    animator->SetFloat("Move", 1.0f);
    t.Frames(1);
    EXPECT_NEAR(ArmPitch(), -90.0f, 0.1f);
    animator->SetOverrideSet("Heavy");
    EXPECT_TRUE(animator->HasSet());
    // One frame is enough for the full new angle: unlike a change of state, a change of set does
    // not fade. The state logic is untouched, so the animator is still in Run.
    t.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Run");
    EXPECT_NEAR(ArmPitch(), -150.0f, 0.1f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Move"), 1.0f);  // parameters survive the swap

    // A set without a leg pose leaves the leg at rest; an unknown set leaves the model at rest.
    EXPECT_NEAR(legL->LocalEulerAngles().x, 0.0f, 1e-4);
    // The capture must exist before the call below, which logs the message.
    Testing::LogCapture log;
    animator->SetOverrideSet("Nonexistent");
    EXPECT_TRUE(log.Contains("no animation set 'Nonexistent'"));
    t.Frames(1);
    EXPECT_FALSE(animator->HasSet());
    // A pitch of 0 is the arm hanging straight down, its rest rotation. The body is compared
    // exactly, because the rest position is put back and not calculated.
    EXPECT_NEAR(ArmPitch(), 0.0f, 1e-4);
    EXPECT_EQ(body->LocalPosition(), Vector3(0, 1, 0));
}

TEST_F(Fighter, DisablingTheAnimatorRestoresTheRestPose) {
    animator->SetBool("Dead", true);
    // Long enough for the fade to end, so the body is fully lowered and putting it back is a
    // visible change.
    t.Frames(20);
    animator->SetEnabled(false);
    // No frame runs between the switch and this check: SetEnabled restores the bones itself.
    EXPECT_EQ(body->LocalPosition(), Vector3(0, 1, 0));
    EXPECT_NEAR(ArmPitch(), 0.0f, 1e-4);
}

TEST(AnimationLibrary, TheGamesSetsShareOneControllerWithTheGamesParameters) {
    // Loads the game's own data and not the small test library, so renaming a set, state, bone,
    // parameter or clip listed below makes this test fail.
    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    const auto& library = AnimationLibrary::Of(t.runtime);
    for (const char* name : {"Revolver", "MachineGun", "RocketLauncher"}) {
        const auto* set = library.FindSet(name);
        // Has to be an ASSERT, because the next line goes through the pointer. It also covers the
        // lookup of Revolver after the loop, which has no null check of its own.
        ASSERT_NE(set, nullptr) << name;
        ASSERT_EQ(set->controller->name, "Character");
        for (const char* state : {"Idle", "Run", "Die"}) {
            bool found = false;
            for (const auto& s : set->controller->states) found = found || s.name == state;
            EXPECT_TRUE(found) << state;
        }
        for (const char* bone : {"Body", "Head", "ArmL", "ArmR", "Weapon"})
            EXPECT_NE(std::find(set->bones.begin(), set->bones.end(), bone), set->bones.end()) << name << " " << bone;
    }
    const auto& parameters = library.FindSet("Revolver")->controller->parameters;
    // Names must match the data letter for letter, so each has to stay spelled as it is there.
    for (const char* p : {"Move", "Vertical", "Shot", "GreepFire"}) {
        const bool found = std::any_of(parameters.begin(), parameters.end(), [&](const auto& q) { return q.name == p; });
        EXPECT_TRUE(found) << p;
    }
    EXPECT_NE(library.FindClip("Shake"), nullptr);
    EXPECT_NE(library.FindClip("HitWobble"), nullptr);
}

TEST(AnimationLibrary, MistakesNameThePlaceAndKeepTheOldContents) {
    AnimationLibrary library;
    library.Load(R"({"Controllers": {"C": {"Parameters": {"Go": "Bool"}, "States": [{"Name": "A"}]}},
                    "Sets": {"S": {"Controller": "C", "Poses": {"A": {"Arm": {"Rotation": [1, 2, 3]}}}}}})",
                 "good.json");
    ASSERT_NE(library.FindSet("S"), nullptr);
    // Taken after the good load. Had any of the failed loads below counted as a change, the number
    // would differ at the end.
    const unsigned generation = library.Generation();
    // Each text breaks one rule, and the message holds the path to the place or the reason,
    // sometimes both. The rotation case, for example, gives two numbers where three are needed and
    // must name Sets/S/Poses/A/Arm/Rotation.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"[1, 2]", "expected an object"},
        {"{\"Sets\": {\"S\": {\"Controller\": \"Missing\"}}}", "Sets/S/Controller: no controller 'Missing'"},
        {"{\"Controllers\": {\"C\": {\"States\": []}}}", "Controllers/C/States"},
        {"{\"Controllers\": {\"C\": {\"Parameters\": {\"X\": \"Int\"}, \"States\": [{\"Name\": \"A\"}]}}}",
         "Controllers/C/Parameters/X"},
        {"{\"Controllers\": {\"C\": {\"States\": [{\"Name\": \"A\", \"When\": [{\"Parameter\": \"Nope\", \"Is\": true}]}]}}}",
         "not a parameter"},
        {"{\"Controllers\": {\"C\": {\"States\": [{\"Name\": \"A\"}]}}, \"Sets\": {\"S\": {\"Controller\": \"C\", "
         "\"Poses\": {\"A\": {\"Arm\": {\"Rotation\": [1, 2]}}}}}}",
         "Sets/S/Poses/A/Arm/Rotation"},
        {"{\"Controllers\": {\"C\": {\"States\": [{\"Name\": \"A\"}]}}, \"Sets\": {\"S\": {\"Controller\": \"C\", "
         "\"Poses\": {\"B\": {}}}}}",
         "no state or action"},
        {"{\"Clips\": {\"K\": {\"Duration\": 0}}}", "Clips/K/Duration"},
        {"{\"Clips\": {\"K\": {\"Frequency\": 1e30}}}", "out of range"},
        {"{\"Oops\": 1}", "Oops: unknown key"},
        {"{ not json", "not valid JSON"},
    };
    // The same library is used for all cases, so each bad load meets the contents of the good one.
    // Some of the texts have a valid controller before the faulty part, which shows that a
    // half-read file is not taken over.
    for (const auto& c : cases) {
        try {
            library.Load(c.json, "bad.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const DataError& e) {
            // The source name given to Load must be in the message as well, so that a mistake can
            // be traced to its file.
            EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(library.Generation(), generation);
    EXPECT_NE(library.FindSet("S"), nullptr);
}

TEST(ClipPlayer, PlaysAtItsSpeedAndReturnsToTheRestPose) {
    Testing::TestRuntime t{RenderData};
    SceneObject& prop = t.runtime.CreateObject("Barrel");
    prop.SetLocalPosition({2, 0, 3});
    auto* player = prop.AddComponent<ClipPlayer>();
    player->Clip = "Shake";
    player->Speed = 2.0f;

    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->PlayingClip(), "Shake");
    t.Frames(2);  // a quarter swing in: near the full 10 degrees, times the fading envelope
    // Euler angles may be reported as 350 for a turn of -10 degrees. DeltaAngle brings such a
    // value back to the short way round, and the absolute value makes the direction of the swing
    // irrelevant.
    EXPECT_GT(std::fabs(Mathf::DeltaAngle(0.0f, prop.LocalEulerAngles().z)), 5.0f);
    // Time is counted in the clip's own seconds: two frames of 1/60 s at double speed make 4/60.
    EXPECT_NEAR(player->Time(), 4.0f / 60.0f, 1e-5);
    // The 0.5 s clip at double speed lasts 0.25 s; replaying mid-clip keeps the rest pose.
    t.Frames(4);
    // By now 6 frames have taken the clip to 0.2 s of its 0.5, and the prop may be turned.
    // Starting again must not take that pose for the rest pose, or the prop would end up crooked.
    player->Play();
    // 16 frames are about 0.27 s, a little more than the 0.25 s the restarted clip needs.
    t.Frames(16);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(prop.LocalPosition(), Vector3(2, 0, 3));
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, prop.LocalEulerAngles().z), 0.0f, 1e-4);
}

TEST(ClipPlayer, NamedClipsTargetsAndUnknownNames) {
    Testing::TestRuntime t{RenderData};
    SceneObject& prop = t.runtime.CreateObject("Crate");
    SceneObject& lid = t.runtime.CreateObject("Lid", &prop);
    auto* player = prop.AddComponent<ClipPlayer>();
    // The clip moves the child with this name instead of the object holding the player, so the
    // crate itself stays at the origin.
    player->Target = "Lid";
    player->Play("Nudge");  // held offset without decay
    t.Frames(3);
    EXPECT_NEAR(lid.LocalPosition().y, 1.0f, 1e-5);
    EXPECT_EQ(prop.LocalPosition(), Vector3());
    // Puts the lid back within the call, without waiting for a frame.
    player->Stop();
    EXPECT_EQ(lid.LocalPosition(), Vector3());

    Testing::LogCapture log;
    // An unknown name is logged and not thrown, and nothing starts to play.
    player->Play("Twirl");
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(log.Contains("no clip 'Twirl'"));
}

TEST(ParticleBurst, LivesForItsLifetimeLoopsAndStops) {
    Testing::TestRuntime t;
    SceneObject& fx = t.runtime.CreateObject("Impact");
    fx.SetPosition({1, 2, 3});
    auto* burst = fx.AddComponent<ParticleBurst>();
    burst->Count = 20;
    burst->Lifetime = 0.5f;
    burst->Speed = 4;
    burst->SpreadAngle = 30;
    burst->Color = {1, 0, 0, 1};
    burst->EndColor = {0, 0, 1, 0};
    EXPECT_FALSE(burst->IsPlaying());

    burst->Play();
    EXPECT_TRUE(burst->IsPlaying());
    // All particles are there as soon as Play returns, before any frame has run.
    EXPECT_EQ(burst->AliveCount(), 20u);
    t.Frames(6);  // 0.1 s: every particle has moved forward (+z) within the 30-degree cone
    for (const auto& p : burst->Particles()) {
        // Particle positions are in world space, so the place of the emitter is subtracted to get
        // the way travelled.
        const Vector3 d = p.position - Vector3(1, 2, 3);
        EXPECT_GT(d.z, 0.0f);
        // The extra half degree allows for rounding in the angle of particles at the edge of the
        // cone.
        EXPECT_LE(Vector3::Angle(d, Vector3::Forward()), 30.5f);
        const Color c = burst->ColorOf(p);
        EXPECT_LT(c.r, 1.0f);  // on its way from red to clear blue
        EXPECT_GT(c.b, 0.0f);
    }
    // With the 6 frames above this makes 36, or 0.6 s against a lifetime of 0.5.
    t.Frames(30);  // 0.6 s: past every particle's life
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_EQ(burst->AliveCount(), 0u);

    burst->Loop = true;
    burst->Play();
    // Two seconds are four lifetimes, so particles that are still alive must come from later
    // rounds of the loop.
    t.Frames(120);
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_GT(burst->AliveCount(), 0u);
    // Stop removes the living particles at once and does not let them fade out.
    burst->Stop();
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_EQ(burst->AliveCount(), 0u);

    // Played while switched off (a pooled projectile set up before it is activated): it
    // starts when switched on; a Stop in between cancels that.
    burst->Loop = false;
    burst->SetEnabled(false);
    // The call is remembered and not carried out: IsPlaying stays false until the component is
    // enabled, and then the full 20 particles appear without a frame.
    burst->Play();
    EXPECT_FALSE(burst->IsPlaying());
    burst->SetEnabled(true);
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_EQ(burst->AliveCount(), 20u);
    // Switching off the whole object ends a running burst, just as disabling the component would
    // keep one from starting.
    fx.SetActive(false);
    EXPECT_FALSE(burst->IsPlaying());
    burst->Play();
    // Takes back the remembered Play, so activating the object below starts nothing.
    burst->Stop();
    fx.SetActive(true);
    EXPECT_FALSE(burst->IsPlaying());
}

TEST(ParticleBurst, NothingPlaysWhereThePictureSleepsAndAnIdleBurstTakesNoFrameCall) {
    // The same steps run twice, once watched and once asleep, and most checks below compare with
    // the flag. The trace names the round in a failure message.
    for (const bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "asleep" : "watched");
        Testing::TestRuntime t;
        // Set before the burst is created, so that the burst meets this state from its first frame
        // on.
        t.runtime.AddSystem<Presentation>().Asleep = asleep;
        auto* burst = t.runtime.CreateObject("Fx").AddComponent<ParticleBurst>();
        burst->Loop = true;
        t.Frames(1);
        EXPECT_TRUE(burst->UpdatesAsleep());  // idle: out of the frame
        burst->Play();
        // In the sleeping round Play has no effect: nothing plays, and the burst stays out of the
        // frame calls. In the watched round it plays and joins them.
        EXPECT_EQ(burst->IsPlaying(), !asleep);
        EXPECT_EQ(burst->UpdatesAsleep(), asleep);
        t.Frames(90);  // past a lifetime: a looping burst goes on where it is watched
        EXPECT_EQ(burst->IsPlaying(), !asleep);
        EXPECT_EQ(burst->AliveCount() > 0, !asleep);
        burst->Stop();
        EXPECT_TRUE(burst->UpdatesAsleep());
    }
}

TEST(ParticleBurst, ScattersByItsOwnGeneratorNotTheGames) {
    auto run = [](bool withEffects) {
        // Both runs use the same seed, so the draw at the end can differ only if something between
        // took numbers from the game's generator.
        Testing::TestRuntime t(THICKET_TEST_DATA_DIR, 7);
        std::vector<Vector3> velocities;
        if (withEffects) {
            // Two bursts of three give six velocities: indexes 0 to 2 belong to the first and 3 to
            // 5 to the second. The comparison at the end uses the first particle of each.
            for (int i = 0; i < 2; ++i) {
                auto* b = t.runtime.CreateObject("Fx").AddComponent<ParticleBurst>();
                b->Count = 3;
                b->Play();
                for (const auto& p : b->Particles()) velocities.push_back(p.velocity);
            }
            t.Frames(10);
        }
        // Drawn last, after the effects have started and run for ten frames, so both their start
        // and their updates are covered.
        return std::pair{t.runtime.GetRandom().Range(0, 1000000), velocities};
    };
    const auto [plainDraw, none] = run(false);
    const auto [drawWithEffects, velocities] = run(true);
    EXPECT_EQ(plainDraw, drawWithEffects);  // effects leave the seeded game draws alone
    ASSERT_EQ(velocities.size(), 6u);
    EXPECT_NE(velocities[0], velocities[3]);  // two bursts do not scatter alike
}

namespace {

// The fighter's bones in a runtime of its own, awake or with nobody watching.
struct Rig {
    // Members are initialised in the order they are declared, so the runtime must stay first and
    // each parent must stand above its children.
    Testing::TestRuntime t{RenderData};
    SceneObject& root = t.runtime.CreateObject("Fighter");
    SceneObject& body = t.runtime.CreateObject("Body", &root);
    SceneObject& armR = t.runtime.CreateObject("ArmR", &body);
    SceneObject& legL = t.runtime.CreateObject("LegL", &root);
    SceneObject& weapon = t.runtime.CreateObject("Weapon", &armR);
    // Its position depends on the whole chain of Body, ArmR and Weapon, which makes it a good
    // point to ask for: one wrong bone on the way moves it.
    SceneObject& muzzle = t.runtime.CreateObject("Muzzle", &weapon);
    Animator* animator = nullptr;

    explicit Rig(bool asleep) {
        // The objects already exist here, since member initialisers run before this body. The
        // sleep flag is set before the animator is added.
        t.runtime.AddSystem<Presentation>().Asleep = asleep;
        body.SetLocalPosition({0, 1, 0});
        armR.SetLocalPosition({0.4f, 0.3f, 0});
        weapon.SetLocalPosition({0, -0.5f, 0.2f});
        muzzle.SetLocalPosition({0, 0, 0.6f});
        animator = root.AddComponent<Animator>();
        animator->SetOverrideSet("Light");
    }
};

}  // namespace

TEST(AnimatorAsleep, StatesAndActionsKeepTheirTimingAndAReaderGetsTheDrawnPose) {
    Rig drawn(false), unwatched(true);
    // Kept to show later that asking for the muzzle does not touch a bone outside its chain.
    const Vector3 legRest = unwatched.legL.LocalPosition();
    const Quaternion legRestTurn = unwatched.legL.LocalRotation();
    // Run, shoot twice, die: every state change, cross-fade and action of the controller.
    for (int frame = 0; frame < 90; ++frame) {
        // Both rigs get the same input before the same frame, so any difference comes from
        // sleeping alone.
        for (Rig* rig : {&drawn, &unwatched}) {
            if (frame == 5) rig->animator->SetFloat("Move", 1.0f);
            // The second trigger comes 11 frames after the first, while the 12-frame action of 0.2
            // s is still running, so a repeated shot is tested as well.
            if (frame == 20 || frame == 31) rig->animator->SetTrigger("Shot");
            if (frame == 60) rig->animator->SetBool("Dead", true);
            rig->t.Frames(1);
        }
        // State, action and trigger are compared on each frame, before any pose is asked for: the
        // logic must go on even when nobody reads the bones.
        ASSERT_EQ(unwatched.animator->CurrentState(), drawn.animator->CurrentState()) << frame;
        ASSERT_EQ(unwatched.animator->IsPlayingAction("Shoot"), drawn.animator->IsPlayingAction("Shoot")) << frame;
        ASSERT_EQ(unwatched.animator->GetBool("Shot"), drawn.animator->GetBool("Shot")) << frame;
        // The pose is read on frames 3, 10, 17 and so on. In between, the sleeping rig passes six
        // frames without a read, and the next read must still match the rig that was drawn all
        // along.
        if (frame % 7 != 3) continue;
        // Asked for the muzzle, the bones on its way down are written, to the last bit.
        unwatched.animator->ApplyPoseAbove(unwatched.muzzle);
        EXPECT_EQ(unwatched.muzzle.Position(), drawn.muzzle.Position()) << frame;
        EXPECT_EQ(unwatched.armR.LocalRotation(), drawn.armR.LocalRotation()) << frame;
        EXPECT_EQ(unwatched.body.LocalPosition(), drawn.body.LocalPosition()) << frame;
        // The leg is not on the way and keeps its rest pose.
        EXPECT_EQ(unwatched.legL.LocalPosition(), legRest) << frame;
        EXPECT_EQ(unwatched.legL.LocalRotation(), legRestTurn) << frame;
    }
    // Unlike ApplyPoseAbove, this writes the pose of the whole model, so the leg now catches up
    // too.
    unwatched.animator->ApplyPose();
    EXPECT_EQ(unwatched.legL.LocalRotation(), drawn.legL.LocalRotation());
    EXPECT_EQ(unwatched.body.LocalPosition(), drawn.body.LocalPosition());

    // Switched off, both stand at rest, and a reader then writes nothing more.
    drawn.animator->SetEnabled(false);
    unwatched.animator->SetEnabled(false);
    // Asking a disabled animator for its pose must not bring the last pose back: the body stays at
    // its rest position.
    unwatched.animator->ApplyPose();
    EXPECT_EQ(unwatched.muzzle.Position(), drawn.muzzle.Position());
    EXPECT_EQ(unwatched.body.LocalPosition(), Vector3(0, 1, 0));
}

TEST(AnimatorAsleep, UnreadBonesAreNotWritten) {
    Rig unwatched(true);
    unwatched.animator->SetFloat("Move", 1.0f);
    unwatched.t.Frames(30);
    EXPECT_EQ(unwatched.animator->CurrentState(), "Run");
    // The state is Run, in which a drawn leg swings. An unturned leg after 30 frames shows that
    // the state moved on without the bones being written.
    EXPECT_EQ(unwatched.legL.LocalRotation(), Quaternion::Identity());
    EXPECT_EQ(unwatched.body.LocalPosition(), Vector3(0, 1, 0));
    // Above looks up through the parents for an animator: from the muzzle it reaches the one on
    // the root, and for an object with none above it gives null.
    EXPECT_EQ(Animator::Above(unwatched.muzzle), unwatched.animator);
    EXPECT_EQ(Animator::Above(unwatched.t.runtime.CreateObject("Elsewhere")), nullptr);
}

TEST(AnimatorAsleep, AReaderWhosePartMovedUnderAnotherBoneGetsThatBonesPose) {
    Rig drawn(false), unwatched(true);
    for (Rig* rig : {&drawn, &unwatched}) rig->animator->SetFloat("Move", 1.0f);
    // Steps both rigs by the same number of frames, so their animations stay at the same moment
    // and can be compared exactly.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            for (Rig* rig : {&drawn, &unwatched}) rig->t.Frames(1);
    };
    frames(10);
    // This first request matters for the second: a route from animator to muzzle that was
    // remembered here would be out of date once the weapon has moved.
    unwatched.animator->ApplyPoseAbove(unwatched.muzzle);
    EXPECT_EQ(unwatched.muzzle.Position(), drawn.muzzle.Position());
    // The leg was not on the way to the muzzle so far, so it has not been written and this is its
    // rest rotation.
    const Quaternion legAtRest = unwatched.legL.LocalRotation();
    // The weapon changes hands to the leg: asked for the same muzzle, the way down is the new one.
    for (Rig* rig : {&drawn, &unwatched}) rig->weapon.SetParent(&rig->legL, false);
    frames(10);
    unwatched.animator->ApplyPoseAbove(unwatched.muzzle);
    // The inequality shows that the leg has now been written at all, and the next line that it got
    // the right pose. Without the first, a drawn leg passing through rest could hide a bone that
    // was skipped.
    EXPECT_NE(unwatched.legL.LocalRotation(), legAtRest);
    EXPECT_EQ(unwatched.legL.LocalRotation(), drawn.legL.LocalRotation());
    EXPECT_EQ(unwatched.muzzle.Position(), drawn.muzzle.Position());
}
