// The main menu's panels: the balance formats, the nickname editor, the quest rows and the
// owned counters, on the real menu scene.
#include <gtest/gtest.h>

#include "../ads/AdsWorld.h"
#include "DailyQuests/DailyQuest.h"
#include "DailyQuests/DailyQuestManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/MainMenu/MenuPanels.h"
#include "UI/MainMenu/MenuTexts.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace Development;
namespace MenuTexts = UI::MenuTexts;

// Checks the menu's text formats on their own and then the panels that use them. The MenuTexts
// tests compare plain functions with tables of inputs and expected strings and need no scene. The
// MainMenu tests build the menu scene through AdsWorld, change the profile, the nickname field or
// a quest, and read the outcome from the text on screen, and for nicknames from the preference
// store as well.
TEST(MenuTexts, BalancesReadInTheirWrittenForms) {
    struct Case {
        int balance;
        const char* soft;
        const char* hard;
    };
    // The two formats change at different points. Soft coins stay in full up to 99999999 and then
    // turn to millions rounded to one decimal: 123456789 gives 123.5M, and a whole 150000000 gives
    // 150M. Hard coins turn to thousands from 1000 and are cut, so 1999 gives 1.9K; from 10000 the
    // decimal goes, and from 1000000 the text is "-1". The last row is the largest 32-bit int.
    const Case cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1000", "1.0K"},
        {1234, "1234", "1.2K"},
        {1999, "1999", "1.9K"},
        {5000, "5000", "5.0K"},
        {9999, "9999", "9.9K"},
        {10000, "10000", "10K"},
        {12345, "12345", "12K"},
        {999999, "999999", "999K"},
        {1000000, "1000000", "-1"},
        {99999999, "99999999", "-1"},
        {100000000, "100M", "-1"},
        {123456789, "123.5M", "-1"},
        {150000000, "150M", "-1"},
        {2147483647, "2147.5M", "-1"},
    };
    for (const Case& c : cases) {
        // Adds the balance to a failure message, since the expectations themselves print just the
        // texts.
        SCOPED_TRACE(c.balance);
        EXPECT_EQ(MenuTexts::SoftBalance(c.balance), c.soft);
        EXPECT_EQ(MenuTexts::HardBalance(c.balance), c.hard);
    }
}

TEST(MenuTexts, QuestProgressIsCutNotRoundedWithAPoint) {
    struct Case {
        float current, target;
        const char* text;
    };
    // Rounding 49.99 of 50 would show an unfinished quest as done, so digits after the first
    // decimal are dropped. A decimal of zero is left out too: 0.05 is cut to 0.0 and reads "0".
    const Case cases[] = {
        {2.5f, 5, "2.5/5"}, {49.95f, 50, "49.9/50"}, {49.99f, 50, "49.9/50"}, {50, 50, "50/50"},
        {0.7f, 1, "0.7/1"}, {0, 3, "0/3"},        {1234.56f, 5000, "1234.5/5000"},
        {0.05f, 0.5f, "0/0.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuTexts::QuestProgress(c.current, c.target), c.text) << c.current;
    EXPECT_EQ(MenuTexts::Count(3, 12), "3/12");
}

TEST(MenuTexts, BlankNicknamesIncludeEveryKindOfSpace) {
    // The no-break, narrow, figure and ideographic spaces take several bytes in UTF-8, so a test
    // for ASCII blanks alone would let them through as names.
    for (const char* blank : {"", " ", "   ", "\t\n", "\u00A0", " \u00A0 ", "\u202F\u2007", "\u3000"})
        EXPECT_TRUE(MenuTexts::IsBlank(blank)) << blank;
    // Spaces around or before a visible character do not make a name blank.
    for (const char* name : {"a", " Bob ", "\u00A0x", "Вася", "_"}) EXPECT_FALSE(MenuTexts::IsBlank(name)) << name;
}

namespace {
// Null when the search finds no editor, which is why the caller asserts on the result before using
// it.
UI::PlayerNicknameUi* NicknameEditor(Testing::AdsWorld& w) {
    return w.rt().FindObjectOfType<UI::PlayerNicknameUi>(true);
}
}  // namespace

// What the player types, submitted through the field as Enter would: what the profile keeps,
// the field shows and the store holds.
TEST(MainMenu, NicknameEntriesKeepTheStoredNameWhenBlankAndTwelveCharactersAtMost) {
    struct Case {
        const char* typed;
        const char* kept;  // "" keeps the name before
    };
    // The limit counts characters, not bytes: the eight-letter Cyrillic name takes 16 bytes and is
    // kept whole, while names of 13 characters lose their last one in either alphabet. Outer
    // spaces count as typed and are not trimmed.
    const Case cases[] = {
        {"", ""},
        {"    ", ""},
        {"\u00A0\u00A0 ", ""},
        {"Hunter", "Hunter"},
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKL"},                 // 13 characters
        {"Владимир", "Владимир"},                           // Cyrillic, 16 bytes
        {"Александрович", "Александрови"},                   // 13 Cyrillic characters
        {" Spaced ", " Spaced "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A world for each case, so a name kept by one case cannot carry over into the next.
        Testing::AdsWorld w;
        auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
        auto* editor = NicknameEditor(w);
        ASSERT_NE(editor, nullptr) << "the menu has a nickname editor";
        ASSERT_TRUE(editor->InputField);
        w.Frames(1);
        ASSERT_TRUE(editor->Host().ActiveInHierarchy()) << "the start window is open";
        // Gives the profile a known name, so that a blank entry has something recognisable to fall
        // back to.
        profile->SetPlayerNickname("Before");
        editor->OpenEditing();
        Engine::InputField& field = *editor->InputField;
        ASSERT_TRUE(field.IsFocused());
        // With no listener the submitted text would never reach the profile; with two, one submit
        // would be handled twice.
        ASSERT_EQ(field.OnEndEdit.ListenerCount(), 1u) << "the editor hears the end of an edit";
        EXPECT_EQ(field.GetText(), "Before");
        // Emptied first because opening the editor filled in the current name, and the entry under
        // test has to be the whole text.
        field.SetText("");
        field.AppendText(c.typed);
        field.Submit();
        const std::string expected = *c.kept ? c.kept : "Before";
        EXPECT_EQ(profile->PlayerNickname(), expected);
        EXPECT_EQ(field.GetText(), expected);
        // Read with no frame after the submit, so the name must reach the store as part of
        // handling it.
        EXPECT_EQ(w.rt().GetSystem<Engine::PreferenceStore>()->GetString("PlayerNickname"), expected);
    }
}

TEST(MainMenu, BalancesAndCountersShowOnTheStartScreenAndFollowTheProfile) {
    Testing::AdsWorld w;
    auto* coins = w.rt().FindObjectOfType<UI::CoinsUi>();
    ASSERT_NE(coins, nullptr);
    ASSERT_TRUE(coins->SoftCoinsText && coins->HardCoinsText);
    EXPECT_EQ(coins->SoftCoinsText->GetText(), "500");
    EXPECT_EQ(coins->HardCoinsText->GetText(), "10");
    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
    profile->SetSoftCoins(123456789);
    // Added to the 10 hard coins seen above: 10 + 1224 = 1234, which reads "1.2K". No frame runs
    // before the texts are checked, so they must follow the change at once.
    profile->IncreaseCoins(Settings::CoinType::Hard, 1224);
    EXPECT_EQ(coins->SoftCoinsText->GetText(), "123.5M");
    EXPECT_EQ(coins->HardCoinsText->GetText(), "1.2K");

    auto* menu = UI::MainMenuUi::Instance();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->WeaponCountText && menu->CharacterCountText);
    // The total comes from the menu's own field, so adding a weapon does not break the check. The
    // 1 is what this profile owns at the start.
    EXPECT_EQ(menu->WeaponCountText->GetText(), "1/" + std::to_string(menu->CountOfWeapons));
    EXPECT_EQ(menu->CharacterCountText->GetText(), "2/" + std::to_string(menu->CountOfCharacters));

    // The level in the profile card follows the stored experience.
    auto* level = w.rt().Find("Menu/StartWindow/Profile/Level/Label");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetComponent<Engine::Text>()->GetText(), "LEVEL 1");
    // Finds the smallest experience that counts as level 3 by asking the profile's own rule, so
    // the test holds no thresholds. It ends only if that rule reaches level 3.
    int exp = 0;
    while (Settings::PlayerProfile::GetLevelByExp(exp) < 3) ++exp;
    profile->IncreaseExp(exp);
    EXPECT_EQ(level->GetComponent<Engine::Text>()->GetText(), "LEVEL 3");
}

TEST(MainMenu, TheQuestPanelShowsTheDaysQuestsOnTheFirstMenuWithProgressCut) {
    Testing::AdsWorld w;
    w.Frames(2);
    auto* manager = DailyQuests::DailyQuestManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->QuestsChosen());
    auto* panel = w.rt().FindObjectOfType<UI::DailyQuestsPanel>();
    ASSERT_NE(panel, nullptr);
    const auto& quests = manager->CurrentDailyQuests();
    ASSERT_FALSE(quests.empty());
    // Asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(panel->Rows().size(), quests.size());
    for (size_t i = 0; i < quests.size(); ++i) {
        UI::DailyQuestUI* row = panel->Rows()[i].Get();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Description->GetText(), quests[i]->Description);
        EXPECT_TRUE(row->Host().ActiveInHierarchy());
    }
    // Shown again (back from a shop): one row per quest, the progress as it stands.
    quests[0]->CurrentValue = quests[0]->TargetValue - 0.05f;
    // Hiding and showing the panel makes it read the quests again, as progress was written
    // straight into the quest above.
    panel->Host().SetActive(false);
    panel->Host().SetActive(true);
    w.Frames(1);
    // The rows must not pile up when the panel is shown a second time.
    ASSERT_EQ(panel->Rows().size(), quests.size());
    // With a target of 5, for example, the progress is 4.95 and reads "4.9/5". The next check
    // compares with the text of a finished quest, which would catch the format helper itself
    // rounding up.
    EXPECT_EQ(panel->Rows()[0]->Progress->GetText(), MenuTexts::QuestProgress(quests[0]->CurrentValue, quests[0]->TargetValue));
    EXPECT_NE(panel->Rows()[0]->Progress->GetText(), MenuTexts::QuestProgress(quests[0]->TargetValue, quests[0]->TargetValue))
        << "nearly done is not done";
}
