/*
 * Keeps one character's score and level and announces each write on the event hub. A death
 * credited to this host adds ScorePerKill, and the new score may then raise the level.
 */
#include "Character/Score.h"

#include <climits>
#include <cstdint>

#include "Character/LevelRepository.h"
#include "Events/EventManager.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/SceneObject.h"

namespace Development::Character {

using Events::EventManager;

void Score::SetCurrentScore(int value) {
    currentScore = value;
    EventManager::OnPlayerScoreChanged.Invoke(&Host(), value);
}

void Score::SetCurrentLvl(int value) {
    currentLvl = value;
    EventManager::OnPlayerLevelChanged.Invoke(&Host(), value);
}

// The sum saturates at the int range rather than wrapping to a negative score.
void Score::AddScore(int score) {
    // Adding 150 at INT_MAX - 100 gives INT_MAX + 50 in 64 bits, which is then cut to INT_MAX.
    const int64_t sum = static_cast<int64_t>(currentScore) + score;
    SetCurrentScore(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
    while (currentScore >= LevelRepository::Threshold(currentLvl)) SetCurrentLvl(currentLvl + 1);
}

// Going through the setter announces level 1 too, so listeners already subscribed hear the
// starting level.
void Score::Awake() {
    SetCurrentLvl(1);
    EventManager::OnCharacterDead.AddListener({this, &Score::OnCharacterDead});
}

void Score::OnDestroy() { EventManager::OnCharacterDead.RemoveListener({this, &Score::OnCharacterDead}); }

void Score::OnCharacterDead(Character*, Interface::IDamageable* damageable) {
    // Every Score hears every death; only the one on the owner of the damage source takes the
    // points.
    if (Weapons::OwnerOf(damageable) == &Host()) AddScore(ScorePerKill);
}

THICKET_COMPONENT(Score)

}  // namespace Development::Character
