// Scene switches through the scene loader, the loading overlay, the survivors of the menu scene
// and the restored selection.
#include <string>
#include <vector>

#include "Character/ICharacterRepository.h"
#include "Events/EventManager.h"
#include "MatchFixture.h"
#include "Managers/LoadingPanelCanvas.h"
#include "Managers/PrefsDataManager.h"
#include "Managers/SceneLoader.h"
#include "UI/LoadingPanel.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"

using namespace Development;
using Events::EventManager;

namespace {

// Checks scene switches from request to announcement, the loading overlay around them, and the
// objects that outlive the menu scene. The event listeners and a probe component write to one
// journal, whose order and frame numbers show what happened when. The pointer to that journal is
// set only while a loader fixture lives. The selection tests write preferences, start a game
// manager on them and compare what it restores and stores.
std::vector<std::string>* probeJournal = nullptr;

// Notes its creation, to show that the new scene is built before its load is announced.
class LoadProbe : public Engine::Component {
public:
    // Runs while the scene's objects are being built. The null check lets a probe be created when
    // no fixture is listening.
    void Awake() override {
        if (probeJournal) probeJournal->push_back("created");
    }
};

}  // namespace

// Makes the probe known as a component, so that scene data can create it: no test adds one in
// code, yet loading LoaderArena writes its entry.
THICKET_COMPONENT(LoadProbe)

namespace {

class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() {
        // The journal, the preference store and the listeners are all in place before the first
        // scene loads, so its announcement is recorded too.
        probeJournal = &journal;
        rt().AddSystem<Engine::PreferenceStore>(folder.Path());
        EventManager::OnLoadScene.AddListener(loading);
        EventManager::OnSceneLoaded.AddListener(loaded);
        rt().LoadScene("LoaderMenu");
        t.Frames(1);
    }
    ~SceneLoaderTest() override {
        // The callbacks capture this and the probe pointer leads to a member, so all three are
        // taken back before the fixture's members are destroyed.
        EventManager::OnLoadScene.RemoveListener(loading);
        EventManager::OnSceneLoaded.RemoveListener(loaded);
        probeJournal = nullptr;
    }
    Engine::Runtime& rt() { return t.runtime; }
    uint64_t Frame() const { return t.runtime.GetTime().FrameCount(); }

    // Declared before the runtime and therefore destroyed after it, so the folder is still there
    // while the runtime and its preference store shut down.
    Testing::TempDir folder;
    Testing::TestRuntime t{std::string(THICKET_TEST_DATA_DIR) + "/match"};
    std::vector<std::string> journal;
    // Each entry ends with the frame number, so a test can check the timing as well as the order.
    Events::LoadSceneEvent::Callback loading{[this](const std::string& s) {
        journal.push_back("load " + s + " @" + std::to_string(Frame()));
    }};
    Events::LoadSceneEvent::Callback loaded{[this](const std::string& s) {
        journal.push_back("loaded " + s + " @" + std::to_string(Frame()));
    }};
};

TEST_F(SceneLoaderTest, TheOverlayCoversTheStartThenEveryLoadAndTheNewSceneIsBuiltBeforeItsAnnouncement) {
    auto* panel = rt().FindObjectOfType<UI::LoadingPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShown());
    t.Frames(30);  // Time 0.5 s: hidden and the menu announced as loaded
    EXPECT_TRUE(panel->IsShown());
    t.Frames(2);
    EXPECT_FALSE(panel->IsShown());
    // The lookup by path finds nothing once the overlay is hidden, although the panel component
    // itself is still there to be asked.
    EXPECT_FALSE(rt().Find("LoadingPanelCanvas/LoadingPanel/Overlay"));
    ASSERT_EQ(journal.size(), 1u);
    // A match at position 0 means that the entry begins with this text. The frame number after it
    // is left open.
    EXPECT_EQ(journal[0].rfind("loaded MenuScene", 0), 0u);

    journal.clear();
    auto* loader = Managers::SceneLoader::Instance();
    ASSERT_NE(loader, nullptr);
    const uint64_t asked = Frame();
    loader->LoadScene("LoaderArena");
    // The request is announced inside the LoadScene call, and the overlay is up before a single
    // frame has passed.
    EXPECT_EQ(journal, (std::vector<std::string>{"load LoaderArena @" + std::to_string(asked)}));
    EXPECT_TRUE(panel->IsShown());
    // If the request falls in frame 100, the entries read load @100, then created as the scene is
    // built at the end of frame 101, then loaded @102.
    t.Frames(3);
    // Switched at the end of the next frame, announced in the frame after.
    EXPECT_EQ(journal, (std::vector<std::string>{"load LoaderArena @" + std::to_string(asked), "created",
                                                 "loaded LoaderArena @" + std::to_string(asked + 2)}));
    EXPECT_EQ(rt().ActiveScene().Name(), "LoaderArena");
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(rt().FindObjectsOfType<Managers::GameManager>().size(), 1u);
}

// Loading the menu a second time builds its lasting objects again. The newcomers have to give way:
// the counts stay at one, and the pointers taken before the switches must still be the current
// instances.
TEST_F(SceneLoaderTest, TheMenuSceneAgainLeavesOneOfEachSurvivorWithItsState) {
    t.Frames(1);
    Managers::GameManager* game = Managers::GameManager::Instance();
    Managers::SceneLoader* loader = Managers::SceneLoader::Instance();
    auto* canvas = Managers::LoadingPanelCanvas::Instance();
    ASSERT_TRUE(game && loader && canvas);
    // Set before both switches, so finding it at the end shows that the first manager kept its
    // state.
    game->SelectRoomMode(Room::RoomMode::BattleRoyale);
    loader->LoadScene("LoaderArena");
    t.Frames(3);
    loader->LoadScene("LoaderMenu");
    t.Frames(4);
    EXPECT_EQ(rt().ActiveScene().Name(), "LoaderMenu");
    EXPECT_EQ(rt().FindObjectsOfType<Managers::GameManager>().size(), 1u);
    EXPECT_EQ(rt().FindObjectsOfType<Managers::SceneLoader>().size(), 1u);
    EXPECT_EQ(rt().FindObjectsOfType<Managers::LoadingPanelCanvas>().size(), 1u);
    EXPECT_EQ(rt().FindObjectsOfType<UI::LoadingPanel>(true).size(), 1u);
    EXPECT_EQ(Managers::GameManager::Instance(), game);
    EXPECT_EQ(Managers::SceneLoader::Instance(), loader);
    EXPECT_EQ(Managers::LoadingPanelCanvas::Instance(), canvas);
    EXPECT_EQ(game->SelectedRoomMode, Room::RoomMode::BattleRoyale);
}

TEST_F(SceneLoaderTest, ASceneTheBuildDoesNotHoldIsNeverAnnouncedAsLoaded) {
    // Runs past the start-up overlay and the menu's own announcement, so the cleared journal holds
    // nothing but what the failing load adds.
    t.Frames(40);
    journal.clear();
    Testing::LogCapture log;
    Managers::SceneLoader::Instance()->LoadScene("Nowhere");
    t.Frames(5);
    // The request is still announced, since that happens before the scene is looked for. The
    // missing second entry is the point here, along with the menu staying active.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].rfind("load Nowhere", 0), 0u);
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_EQ(rt().ActiveScene().Name(), "LoaderMenu");
}

// ---- Selection ----

class SelectionTest : public Testing::MatchWorld {};

// Each case gives the stored character and weapon, then the names expected after the start. Null
// leaves the key out, and a missing or unknown value falls back to Bob and Big Boy. The stored
// text is not always the shown name: MariaChar restores Maria, and BigBoy restores Big Boy.
TEST(SelectionRestoreTest, TheStoredSelectionIsRestoredWithFallbacksAndWithoutBeingWritten) {
    struct Case {
        const char* sc;
        const char* sw;
        const char* character;
        const char* weapon;
    };
    for (const Case c : {Case{nullptr, nullptr, "Bob", "Big Boy"}, Case{"Mabel", "Typer", "Mabel", "Typer"},
                         Case{"Nobody", "Nothing", "Bob", "Big Boy"}, Case{"MariaChar", "BigBoy", "Maria", "Big Boy"},
                         Case{"Bob", "Typer", "Bob", "Typer"}}) {
        Testing::TempDir data;
        {
            // The seeding store is saved and closed at the end of this block, before the runtime
            // opens a store of its own on the same folder.
            Engine::PreferenceStore seed(data.Path());
            if (c.sc) seed.SetString("sc", c.sc);
            if (c.sw) seed.SetString("sw", c.sw);
            seed.Save();
        }
        Testing::TestRuntime run{std::string(THICKET_TEST_DATA_DIR) + "/match"};
        auto& prefs = run.runtime.AddSystem<Engine::PreferenceStore>(data.Path());
        int announced = 0;
        const Events::CharacterSelectEvent::Callback heard([&](Testing::Fighter*) { ++announced; });
        // Listens from before the manager is made until its first frame is over, so a selection
        // announced at either moment would be counted.
        EventManager::OnCharacterSelected.AddListener(heard);
        auto* manager = run.runtime.CreateObject("GameManager").AddComponent<Managers::GameManager>();
        run.Frames(1);
        EventManager::OnCharacterSelected.RemoveListener(heard);
        ASSERT_NE(manager->CharacterRepository().GetSelectedCharacter(), nullptr) << c.character;
        EXPECT_EQ(manager->CharacterRepository().GetSelectedCharacter()->Name, c.character);
        ASSERT_NE(manager->WeaponRepository().GetSelectedWeapon(), nullptr) << c.weapon;
        EXPECT_EQ(manager->WeaponRepository().GetSelectedWeapon()->Name, c.weapon);
        EXPECT_EQ(announced, 0);
        // A fallback is not written back: the text Nobody stays stored although Bob was chosen,
        // and a key that was missing still reads as missing.
        EXPECT_EQ(prefs.GetString("sc", "(none)"), c.sc ? c.sc : "(none)");
        EXPECT_EQ(prefs.GetString("sw", "(none)"), c.sw ? c.sw : "(none)");
    }
}

// Maria can be restored from a stored selection but is not in the list on offer, which holds just
// the two others, in this order.
TEST_F(SelectionTest, TheCatalogueHidesMariaButASelectionIsStoredAtOnce) {
    Frames(1);
    std::vector<std::string> names;
    for (Testing::Fighter* c : game->CharacterRepository().Characters()) names.push_back(c->Host().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Mabel"}));
    Testing::Fighter* mabel = game->CharacterRepository().Characters()[1];
    // The event itself makes the selection. No frame runs before the checks, so choosing and
    // storing must both happen inside Invoke.
    EventManager::OnCharacterSelected.Invoke(mabel);
    EXPECT_EQ(game->CharacterRepository().GetSelectedCharacter(), mabel);
    EXPECT_EQ(store->GetString("sc"), "Mabel");
    // The choice has already been saved, not just set in memory, so it would survive an abrupt end
    // of the game.
    EXPECT_FALSE(store->HasUnsavedChanges());
    Weapons::Weapon* typer = game->WeaponRepository().Weapons()[1];
    EventManager::OnWeaponSelected.Invoke(typer);
    EXPECT_EQ(store->GetString("sw"), "Typer");
}

}  // namespace
