#pragma once
#include "UI/LeaderboardPlace.h"
#include "engine/math/Color.h"

namespace Development::UI {

// The live top three of the match and, when the player is not among them, the player's own row.
// The rows are filled by RoomCanvas::UpdateLeaderboard.
class Leaderboard : public Engine::Component {
public:
    Engine::Ref<LeaderboardPlace> FirstPlace;
    Engine::Ref<LeaderboardPlace> SecondPlace;
    Engine::Ref<LeaderboardPlace> ThirdPlace;
    Engine::Ref<LeaderboardPlace> PlayerPlace;
    Engine::Color PlayerPlaceColor{0.85f, 0.55f, 0.17f, 0.85f};  // background of the row showing the player
    Engine::Color PlaceColor{0.05f, 0.16f, 0.11f, 0.7f};          // background of any other row

    void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Development::UI
