// A match that nobody watches (the picture asleep: no bone poses, no grass fades, no panels above
// the characters kept up frame by frame) plays the very match a drawn one plays: same seed, same
// report, to the byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Character/Character.h"
#include "Managers/GameSystems.h"
#include "Managers/HeadlessMatch.h"
#include "Room/RoomManager.h"
#include "UI/CanvasAboveCharacter.h"
#include "engine/render/Presentation.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using Managers::HeadlessMatch;
using Managers::HeadlessMatchOptions;

namespace {

struct Played {
    std::string report;
    int framesWithArmTurned = 0;  // frames of play in which the player's right arm was off its rest
    // Over every frame of play and every character's panel above it: the panels that took no
    // per-frame calls, and those whose health number or bar was not the character's health.
    int panelFramesAsleep = 0;
    int panelFrames = 0;
    int panelFramesWrong = 0;
};

const Engine::SceneObject* Child(const Engine::SceneObject& parent, std::string_view name) {
    for (size_t i = 0; i < parent.ChildCount(); ++i)
        if (parent.Child(i)->Name() == name) return parent.Child(i);
    return nullptr;
}

Played Play(const std::filesystem::path& folder, Room::RoomMode mode, bool asleep) {
    Engine::Runtime runtime(Testing::RealData(11));
    Testing::InstallGame(runtime, folder);
    runtime.AddSystem<Engine::Presentation>().Asleep = asleep;

    Played played;
    HeadlessMatchOptions match;
    match.Mode = mode;
    match.Seconds = 25;
    match.Autoplay = true;
    match.BeforeMatchFrame = [&played](Engine::Runtime& rt) {
        const auto* rooms = rt.FindObjectOfType<Room::RoomManager>();
        const Character::Character* player = rooms && !rooms->Characters.empty() ? rooms->Characters.front().Get() : nullptr;
        const Engine::SceneObject* body = player ? Child(player->Host(), "Body") : nullptr;
        const Engine::SceneObject* arm = body ? Child(*body, "ArmR") : nullptr;
        if (arm && !(arm->LocalRotation() == Engine::Quaternion::Identity())) ++played.framesWithArmTurned;
        if (!rooms) return;
        for (const auto& ref : rooms->Characters) {
            const Character::Character* c = ref.Get();
            const UI::CanvasAboveCharacter* panel = c ? c->CanvasAboveCharacter.Get() : nullptr;
            if (!panel) continue;
            ++played.panelFrames;
            if (panel->UpdatesAsleep()) ++played.panelFramesAsleep;
            const Engine::SceneObject* number = panel->Host().FindChild("Health/Number");
            const auto* text = number ? number->GetComponent<Engine::Text>() : nullptr;
            const float share = static_cast<float>(c->GetHealth()) / static_cast<float>(c->GetMaxHealth());
            if (!text || text->GetText() != std::to_string(c->GetHealth()) || panel->HealthbarValue() != share)
                ++played.panelFramesWrong;
        }
    };
    played.report = HeadlessMatch::Run(runtime, match);
    return played;
}

TEST(UnwatchedMatch, PlaysTheSameMatchAsADrawnOne) {
    const struct {
        const char* what;
        Room::RoomMode mode;
    } cases[] = {{"deathmatch", Room::RoomMode::Deathmatch}, {"battle royale", Room::RoomMode::BattleRoyale}};
    for (const auto& c : cases) {
        Testing::TempDir drawnFolder, unwatchedFolder;
        const Played drawn = Play(drawnFolder.Path(), c.mode, false);
        const Played unwatched = Play(unwatchedFolder.Path(), c.mode, true);
        EXPECT_EQ(unwatched.report, drawn.report) << c.what;
        // The drawn match swung the arms; the unwatched one never wrote them (a shot writes only
        // the bones above the weapon: the body and the weapon's own).
        EXPECT_GT(drawn.framesWithArmTurned, 200) << c.what;  // of 1500: whenever it runs
        EXPECT_EQ(unwatched.framesWithArmTurned, 0) << c.what;
        // The panels above the characters sleep unwatched and run drawn; either way their
        // numbers and bars tell each character's health, frame by frame.
        EXPECT_GT(drawn.panelFrames, 8 * 1400) << c.what;
        EXPECT_EQ(unwatched.panelFrames, drawn.panelFrames) << c.what;
        EXPECT_EQ(drawn.panelFramesAsleep, 0) << c.what;
        EXPECT_EQ(unwatched.panelFramesAsleep, unwatched.panelFrames) << c.what;
        EXPECT_EQ(drawn.panelFramesWrong, 0) << c.what;
        EXPECT_EQ(unwatched.panelFramesWrong, 0) << c.what;
    }
}

}  // namespace
