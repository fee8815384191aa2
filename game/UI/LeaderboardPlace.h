#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Development::UI {

// One row of the match leaderboard: nickname, score, "#place" and the row's background.
// RoomCanvas fills it.
class LeaderboardPlace : public Engine::Component {
public:
    Engine::Ref<Engine::Text> Nickname;
    Engine::Ref<Engine::Text> Score;
    Engine::Ref<Engine::Text> Place;
    Engine::Ref<Engine::Image> Image;

    void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Development::UI
