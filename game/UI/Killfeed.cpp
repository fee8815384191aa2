/*
 * Turns spawn and death events into a feed of timed lines under `content`. A spawn hands a new
 * character its colour; a death clones the line template, starts the routine that destroys the
 * clone, and then writes both names with the colours handed out earlier. The player's own spawn
 * and death also switch the content object on and off. Listeners live from Awake to OnDestroy.
 */
#include "UI/Killfeed.h"

#include <cmath>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Environment/Zone.h"
#include "Events/EventManager.h"
#include "Interface/IDamageable.h"
#include "UI/KillfeedLine.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"

namespace Development::UI {

using Events::EventManager;

namespace {

// Writes one name; a character without a colour keeps the template's.
void Write(Engine::Text* text, const Character::Character& who, const Engine::Color* color) {
    if (!text) return;
    // A character without PlayerInfo leaves the template's text in place.
    if (who.PlayerInfo) text->SetText(who.PlayerInfo->Name);
    if (color) text->Color = *color;
}

}  // namespace

void Killfeed::VisitFields(Engine::FieldVisitor& v) {
    v("KillfeedLinePrefab", KillfeedLinePrefab);
    v("RemoveFragTime", RemoveFragTime);
    v("content", content);
}

void Killfeed::Awake() {
    charactersColors.clear();
    // A match's characters, respawns included, without growing in the middle of a fight.
    charactersColors.reserve(16);
    EventManager::OnCharacterDead.AddListener({this, &Killfeed::OnCharacterDead});
    EventManager::OnPlayerSpawned.AddListener({this, &Killfeed::OnPlayerSpawned});
    subscribed = true;
}

void Killfeed::Start() {
    // A negative, NaN or infinite setting becomes 0, while 3 stays 3. The result is at least 0,
    // which is how RemoveFrag tells it from the initial -1.
    waitForRemoveFrag = std::isfinite(RemoveFragTime) ? std::fmax(0.0f, RemoveFragTime) : 0.0f;
}

void Killfeed::OnDestroy() {
    if (!subscribed) return;
    EventManager::OnCharacterDead.RemoveListener({this, &Killfeed::OnCharacterDead});
    EventManager::OnPlayerSpawned.RemoveListener({this, &Killfeed::OnPlayerSpawned});
}

// The pointer leads into the vector, so it holds only until the next insertion that reallocates or
// the clear in Awake.
const Engine::Color* Killfeed::ColorOf(const Character::Character* character) const {
    if (!character) return nullptr;
    for (const CharacterColor& entry : charactersColors)
        if (entry.GetCharacter() == character) return &entry.Color;
    return nullptr;
}

// Visibility comes before the colour check, so a respawning player who already has a colour still
// gets the feed back. The index is the number of characters coloured so far: the third takes 2 % 8
// = 2, the ninth 8 % 8 = 0.
void Killfeed::OnPlayerSpawned(Character::Character* character) {
    if (!character) return;
    if (character->IsPlayer) SetKillfeedVisibility(true);
    // A character keeps its colour for the whole match.
    if (ColorOf(character)) return;
    // More characters than colours: the palette starts over, so every name stays readable.
    charactersColors.emplace_back(character, Palette[charactersColors.size() % Palette.size()]);
}

void Killfeed::OnCharacterDead(Character::Character* character, Interface::IDamageable* source) {
    AddFrag(source, character);
    if (character && character->IsPlayer) SetKillfeedVisibility(false);
}

void Killfeed::SetKillfeedVisibility(bool state) {
    if (Engine::SceneObject* lines = content.Get()) lines->SetActive(state);
}

Engine::SceneObject* Killfeed::AddFrag(Interface::IDamageable* source, Character::Character* target) {
    if (!KillfeedLinePrefab || !content) {
        Engine::Debug::LogWarning("Killfeed: no line template or no content for the lines");
        return nullptr;
    }
    Engine::SceneObject& line = GetRuntime().Instantiate(*KillfeedLinePrefab, content.Get());
    // Scheduled before anything else can go wrong, so no line ever stays for good.
    StartRoutine(RemoveFrag(&line));
    KillfeedLine* fields = line.GetComponentInChildren<KillfeedLine>(true);
    // The line exists and is scheduled by now, so it is returned even when no names can be
    // written.
    if (!fields || !target) return &line;
    // The zone is tested only for a source without an owner. A source that is neither leaves the
    // template's texts.
    if (Engine::SceneObject* owner = Weapons::OwnerOf(source)) {
        // A character killed by its own projectile is its own killer.
        if (const Character::Character* killer = owner->GetComponent<Character::Character>()) {
            Write(fields->KillerName.Get(), *killer, ColorOf(killer));
            Write(fields->VictimName.Get(), *target, ColorOf(target));
        }
    } else if (dynamic_cast<Environment::Zone*>(source)) {
        // A zone death puts the victim's name in the killer's place, so the line reads as the name
        // followed by the zone text.
        Write(fields->KillerName.Get(), *target, ColorOf(target));
        if (Engine::Text* victim = fields->VictimName.Get()) victim->SetText(ZoneVictimText);
    }
    return &line;
}

Engine::Routine Killfeed::RemoveFrag(Engine::SceneObject* line) {
    const Engine::Ref<Engine::SceneObject> target(line);
    // Until Start has run the stored wait is -1, and the raw setting is used.
    co_await Engine::WaitForSeconds(waitForRemoveFrag >= 0.0f ? waitForRemoveFrag : RemoveFragTime);
    if (Engine::SceneObject* gone = target.Get()) GetRuntime().Destroy(*gone);
}

THICKET_COMPONENT(Killfeed)

}  // namespace Development::UI
