// The bot nickname list, the owned-item services on the preference store, the connection check
// and the game's own nickname list.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "MatchFixture.h"
#include "Managers/CharacterService.h"
#include "Managers/GameManager.h"
#include "Managers/WeaponService.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "Weapons/Weapon.h"
#include "engine/core/Utf8.h"
#include "engine/platform/NetworkReachability.h"

using namespace Development;

namespace {

// Feeds known texts, purchases and network modes to the managers and compares the exact results.
// The nickname list is static on RoomManager and outlives the runtime that filled it, so each
// nickname test sets its own list before reading. The owned-item services are handed the runtime
// and keep the names in the match world's preference store as one comma-separated string. The
// steps within those tests build on the string left by the step before, so their order matters.
TEST(NicknameListTest, OnlyLineFeedsSeparateAndEmptyLinesAreDropped) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    };
    // Splitting the third text at each line feed gives seven pieces, five of them empty, which
    // leaves Fox and Owl.
    const std::vector<Case> cases = {
        {"one a line", "Fox\nOwl\nJay", {"Fox", "Owl", "Jay"}},
        {"carriage returns stay", "Fox\r\nOwl\r\n", {"Fox\r", "Owl\r"}},
        {"empty lines and a final line feed", "\n\nFox\n\n\nOwl\n", {"Fox", "Owl"}},
        {"a byte-order mark is not part of the first name", "\xEF\xBB\xBF" "Ёжик\nFox", {"Ёжик", "Fox"}},
        {"inner spaces stay", "Big Fox \nOwl", {"Big Fox ", "Owl"}},
        {"nothing at all", "", {}},
    };
    for (const Case& c : cases) {
        // Each call replaces the whole list, so the empty text of the last case must also clear
        // the names of the case before it.
        Room::RoomManager::SetNicknames(c.text);
        EXPECT_EQ(Room::RoomManager::Nicknames(), c.names) << c.what;
    }
}

TEST(NicknameListTest, ARoomManagerReloadsTheListAndKeepsTheOldOneWhenTheTextIsMissing) {
    Room::RoomManager::SetNicknames("Kept\nAs\nIt\nWas");
    {
        Testing::TestRuntime bare;  // no "logins" among its resources
        // No frame is run: adding the component is enough to make it look for the list, here and
        // in the second runtime below.
        bare.runtime.CreateObject("Match").AddComponent<Room::RoomManager>();
        EXPECT_EQ(Room::RoomManager::Nicknames(), (std::vector<std::string>{"Kept", "As", "It", "Was"}));
    }
    Testing::TestRuntime game{THICKET_SOURCE_DATA_DIR};
    game.runtime.CreateObject("Match").AddComponent<Room::RoomManager>();
    const auto& names = Room::RoomManager::Nicknames();
    // Our own list: many more names than a match has bots, none twice, each fits the overhead
    // label (the profile's nickname limit), no stray carriage return or blank.
    EXPECT_GE(names.size(), 30u);
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& n : names) {
        // Measured in UTF-8 characters and not with size(): a name like Ёжик is 8 bytes but 4
        // letters.
        EXPECT_LE(Engine::Utf8::Length(n), static_cast<size_t>(Settings::PlayerProfile::MaxNicknameLength)) << n;
        EXPECT_EQ(n.find_first_of("\r\t"), std::string::npos) << n;
        // front() and back() need a non-empty string, which holds because empty lines never enter
        // the list.
        EXPECT_FALSE(n.front() == ' ' || n.back() == ' ') << '"' << n << '"';
    }
}

// ---- Owned items through the store ----

class OwnedServiceTest : public Testing::MatchWorld {
protected:
    // Makes a new object at each call, even for a name used before, so a character bought through
    // one object must be recognised through another by its name.
    Character::Character* CharacterNamed(const std::string& name) {
        auto* c = rt().CreateObject(name).AddComponent<Character::Character>();
        c->Name = name;
        return c;
    }
    Weapons::Weapon* WeaponNamed(const std::string& name) {
        // A copy of a weapon of the small catalogue, renamed: ownership goes by the name alone.
        auto* w = rt().Instantiate(rt().Resources().RequireTemplate("Weapons\\Typer")).GetComponent<Weapons::Weapon>();
        w->Name = name;
        return w;
    }
};

TEST_F(OwnedServiceTest, CharactersAreBoughtAndRemovedInTheStoredList) {
    using Managers::CharacterService;
    // The flag picks the action and is also the answer expected from IsCharacterBought afterwards;
    // the stored text and the count are those after the step.
    struct Step {
        bool buy;
        const char* name;
        const char* stored;
        int count;
    };
    // A fresh install starts from Bob,Mabel.
    for (const Step s : {Step{true, "Frank", "Bob,Mabel,Frank", 3}, Step{false, "Mabel", "Bob,Frank", 2},
                         Step{true, "Mabel", "Bob,Frank,Mabel", 3}, Step{false, "Bob", "Frank,Mabel", 2},
                         Step{false, "Mabel", "Frank", 1}}) {
        Character::Character* c = CharacterNamed(s.name);
        if (s.buy)
            CharacterService::BuyCharacter(rt(), *c);
        else
            CharacterService::RemoveCharacter(rt(), *c);
        // The whole string is compared, so a stray comma shows. The steps remove a name from the
        // middle (Mabel), from the front (Bob) and from the end (Mabel again).
        EXPECT_EQ(store->GetString(CharacterService::BoughtCharactersKey), s.stored) << s.name;
        // The service has to save by itself within the call, as the test never does.
        EXPECT_FALSE(store->HasUnsavedChanges());
        EXPECT_EQ(CharacterService::GetBoughtCharacterCount(rt()), s.count) << s.name;
        EXPECT_EQ(CharacterService::IsCharacterBought(rt(), *c), s.buy) << s.name;
    }
}

TEST_F(OwnedServiceTest, WeaponsStartFromBigBoyWithoutWritingAndUseTheSubstringTest) {
    using Managers::WeaponService;
    EXPECT_TRUE(WeaponService::IsWeaponBought(rt(), WeaponNamed("Big Boy")));
    EXPECT_TRUE(WeaponService::IsWeaponBought(rt(), WeaponNamed("Boy")));  // a part of an owned name
    EXPECT_FALSE(WeaponService::IsWeaponBought(rt(), WeaponNamed("Typer")));
    EXPECT_FALSE(WeaponService::IsWeaponBought(rt(), nullptr));
    // The questions above were answered from the default alone; asking must not create the key.
    EXPECT_FALSE(store->HasKey(WeaponService::BoughtWeaponsKey));
    WeaponService::BuyWeapon(rt(), *WeaponNamed("Typer"));
    // The first purchase writes the default along with the new name; storing Typer alone would
    // lose the starting weapon.
    EXPECT_EQ(store->GetString(WeaponService::BoughtWeaponsKey), "Big Boy,Typer");
    WeaponService::BuyWeapon(rt(), *WeaponNamed("Siege"));
    // Names are counted by commas and not by spaces: "Big Boy,Typer,Siege" is three.
    EXPECT_EQ(WeaponService::GetBoughtWeaponCount(rt()), 3);
    WeaponService::RemoveWeapon(rt(), *WeaponNamed("Big Boy"));
    EXPECT_EQ(store->GetString(WeaponService::BoughtWeaponsKey), "Typer,Siege");
    // Once the key exists, the default no longer applies, so a removed starting weapon stays
    // removed.
    EXPECT_FALSE(WeaponService::IsWeaponBought(rt(), WeaponNamed("Big Boy")));
}

TEST(ConnectionTest, TheConnectionIsWhatTheReachabilityCheckSays) {
    Testing::TestRuntime t;
    EXPECT_FALSE(Managers::GameManager::HaveConnection(t.runtime)) << "no reachability check: no connection";
    auto& network = t.runtime.AddSystem<Engine::NetworkReachability>(Engine::NetworkMode::Offline);
    // Having the check is not enough; its mode decides.
    EXPECT_FALSE(Managers::GameManager::HaveConnection(t.runtime));
    network.SetMode(Engine::NetworkMode::Online);
    // The same system was switched while in use, so the answer must be read afresh at each call.
    EXPECT_TRUE(Managers::GameManager::HaveConnection(t.runtime));
}

}  // namespace
