// The profile's exp at the top of the int range and the sound setting's loose reading.
#include <gtest/gtest.h>

#include <climits>

#include "Settings/PlayerProfile.h"
#include "Settings/Settings.h"
#include "engine/platform/PreferenceStore.h"
#include "support/TestSupport.h"

namespace {

// Checks the profile and settings components against a preference store kept in a temporary
// folder. The constructor adds the store before it creates the object carrying both components.
// Tests then change a value through a component and look in the store, or write the store and read
// through a component. `folder` is declared before `t`, so the runtime is destroyed while the
// directory still exists.
class ProfileEdgeTest : public ::testing::Test {
protected:
    ProfileEdgeTest() {
        store = &t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
        Engine::SceneObject& o = t.runtime.CreateObject("Profile");
        settings = o.AddComponent<Development::Settings::Settings>();
        profile = o.AddComponent<Development::Settings::PlayerProfile>();
    }
    Testing::TempDir folder;
    Testing::TestRuntime t;
    Engine::PreferenceStore* store = nullptr;
    Development::Settings::Settings* settings = nullptr;
    Development::Settings::PlayerProfile* profile = nullptr;
};

TEST_F(ProfileEdgeTest, ExpGrowthSaturatesInsteadOfTurningIntoANegativeTotal) {
    profile->SetPlayerExp(INT_MAX - 5);
    // The plain sum would pass INT_MAX by 95; the total stops at the limit, while the previous exp
    // keeps the value from before the increase.
    profile->IncreaseExp(100);
    EXPECT_EQ(profile->PlayerExp(), INT_MAX);
    EXPECT_EQ(store->GetInt("Exp"), INT_MAX);
    EXPECT_EQ(profile->GetPrevExp(), INT_MAX - 5);
    EXPECT_GT(profile->GetPlayerLevel(), 6000);
}

TEST_F(ProfileEdgeTest, TheSoundSettingReadsAsTheBooleanItSpellsAroundWhiteSpace) {
    struct Case {
        const char* stored;
        bool on;
    };
    for (const Case c : {Case{" False ", false}, Case{"\tfalse\n", false}, Case{"fal se", true}, Case{"", true},
                         Case{" TRUE", true}}) {
        store->SetString("SoundSetting", c.stored);
        EXPECT_EQ(settings->GetSoundSetting(), c.on) << '"' << c.stored << '"';
    }
}

}  // namespace
