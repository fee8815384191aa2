#pragma once
#include <string>

namespace Engine {
class Runtime;
}
namespace Development::Character {
class Character;
}

namespace Development::Managers {

// Which characters the player owns: their display names joined by "," under "BoughtCharacters".
// A fresh install owns Bob and Mabel.
class CharacterService {
public:
    static constexpr const char* DefaultCharacter = "Bob";
    static constexpr const char* BoughtCharactersKey = "BoughtCharacters";
    static constexpr const char* StarterCharacters = "Bob,Mabel";

    CharacterService() = delete;
    static int GetBoughtCharacterCount(Engine::Runtime& runtime);
    // A substring test on the owned list.
    static bool IsCharacterBought(Engine::Runtime& runtime, const Character::Character& character);
    static void BuyCharacter(Engine::Runtime& runtime, const Character::Character& character);
    // BuyCharacter without the commit: the shop's payment, saved next, commits both together.
    static void AddBoughtCharacter(Engine::Runtime& runtime, const Character::Character& character);
    static void RemoveCharacter(Engine::Runtime& runtime, const Character::Character& character);

private:
    static std::string GetBoughtCharacterString(Engine::Runtime& runtime);
    static void SaveBoughtCharacterString(Engine::Runtime& runtime, const std::string& list);
};

}  // namespace Development::Managers
