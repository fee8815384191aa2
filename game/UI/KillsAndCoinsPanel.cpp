/*
 * Shows the player's kills and the coins they would pay, recomputed at match start and on each
 * kill credited to the player. The match start finds the player among the room manager's
 * characters; with none found, deaths are ignored. Both paths end in UpdateTexts, which reads
 * level and lifetime at that moment, so the coin figure stands still between events.
 */
#include "UI/KillsAndCoinsPanel.h"

#include <charconv>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Interface/IDamageable.h"
#include "Managers/RewardManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"

namespace Development::UI {

void KillsAndCoinsPanel::VisitFields(Engine::FieldVisitor& v) {
    v("killsText", killsText);
    v("coinsText", coinsText);
}

using Events::EventManager;

namespace {
void WriteNumber(Engine::Text* text, int value) {
    if (!text) return;
    // The longest 32-bit int, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room.
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text->SetText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}
}  // namespace

void KillsAndCoinsPanel::Awake() {
    roomManager = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>());
    EventManager::OnCharacterDead.AddListener({this, &KillsAndCoinsPanel::OnCharacterDead});
    EventManager::OnMatchStarted.AddListener({this, &KillsAndCoinsPanel::OnMatchStarted});
}

void KillsAndCoinsPanel::OnDestroy() {
    EventManager::OnCharacterDead.RemoveListener({this, &KillsAndCoinsPanel::OnCharacterDead});
    EventManager::OnMatchStarted.RemoveListener({this, &KillsAndCoinsPanel::OnMatchStarted});
}

// The texts start at the player's figures (no kills, the coins of an empty match) rather than
// at whatever the layout holds.
void KillsAndCoinsPanel::OnMatchStarted(Room::Room*) {
    // Dropped first, so a match without a player does not go on following the previous one's
    // character.
    player.Reset();
    if (roomManager)
        for (const auto& c : roomManager->Characters)
            if (c && c->IsPlayer) {
                player = c;
                break;
            }
    if (player) UpdateTexts(player->PlayerInfo ? player->PlayerInfo->Kills : 0);
}

// This listener subscribed with the scene, before any character's own PlayerInfo: the kill being
// reported is not counted there yet, hence the one added.
void KillsAndCoinsPanel::OnCharacterDead(Character::Character*, Interface::IDamageable* source) {
    if (!player) return;
    // Credit goes by the source's owner, not by who died: a null source, or one without IOwnedBy,
    // changes nothing. With 2 kills recorded, a kill by the player shows 3.
    const auto* owned = dynamic_cast<const Weapons::IOwnedBy*>(source);
    if (!owned || owned->GetOwner() != &player->Host()) return;
    UpdateTexts((player->PlayerInfo ? player->PlayerInfo->Kills : 0) + 1);
}

void KillsAndCoinsPanel::UpdateTexts(int kills) {
    WriteNumber(killsText.Get(), kills);
    if (!player) return;
    // Missing data falls back to level 1 and a lifetime of 0 seconds, so a figure is still
    // written.
    const int level = player->Score ? player->Score->CurrentLvl() : 1;
    float lifetime = 0;
    if (roomManager)
        if (const Room::Room* room = roomManager->CurrentRoom()) lifetime = room->LifetimeOf(player.Get());
    WriteNumber(coinsText.Get(), Managers::RewardManager::CountCoinsReward(kills, level, Managers::RewardManager::RewardSeconds(lifetime)));
}

THICKET_COMPONENT(KillsAndCoinsPanel)

}  // namespace Development::UI
