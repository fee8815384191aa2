/*
 * Answers both scene queries with fixed names built in at compile time, so it holds no state and
 * needs no setup.
 */
#pragma once
#include "Managers/ISceneRepository.h"

namespace Development::Managers {

class MockSceneRepository : public ISceneRepository {
public:
    static constexpr const char* MatchScene = "DM_Canyon";
    static constexpr const char* MenuScene = "MenuScene";

    std::string GetScene() const override { return MatchScene; }
    std::string GetMenuScene() const override { return MenuScene; }
};

}  // namespace Development::Managers
