#pragma once
#include "Character/ICharacterRepository.h"

namespace Engine {
class Runtime;
}

namespace Development::Character {

// Every character template under "Characters" except "MariaChar", and the selection (kept in
// memory; announced selections update it).
class MockCharacterRepository : public ICharacterRepository {
public:
    explicit MockCharacterRepository(Engine::Runtime& runtime);
    ~MockCharacterRepository() override;

    Character* SelectedCharacter = nullptr;

    const std::vector<Character*>& Characters() override;
    void SetSelectedCharacter(Character* character) override { SelectedCharacter = character; }
    Character* GetSelectedCharacter() const override { return SelectedCharacter; }

private:
    void OnCharacterSelected(Character* character) { SelectedCharacter = character; }

    Engine::Runtime& runtime;
    std::vector<Character*> characters;
    bool loaded = false;
};

}  // namespace Development::Character
