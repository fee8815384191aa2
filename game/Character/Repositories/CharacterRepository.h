/*
 * Builds repositories that keep one value per character. The template's constructor registers an
 * entry for each known name, and the macros generate the concrete class with its lookups by name
 * and its accessors by key. Both halves spell the keys separately, so they have to agree on names
 * and on their order within a key.
 */
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "Managers/Repository/RemoteTunedRepository.h"

namespace Development::Character {
class Character;
}

namespace Development::Character::Repositories {

// The eight characters the repositories know; their names are also their key prefixes.
inline constexpr std::array<const char*, 8> KnownCharacters{"Bob",  "Frank",  "Jack", "Mabel",
                                                            "Maria", "Pepper", "Ray",  "Victor"};

// Lets the generated classes read a character's name while Character is still an incomplete type
// here.
const std::string& NameOf(const Character& character);

// One character value for each of the eight characters: key name + value ("MariaOpenLevel"),
// default field name + "Default" + value ("BobDefaultSoftCost"), except Maria's, which repeat the
// value name ("MariaSoftCostDefaultSoftCost").
template <class Self, class T>
class CharacterRepository : public Managers::Repository::RemoteTunedRepository<Self, T> {
protected:
    explicit CharacterRepository(std::string_view valueName) {
        for (const char* name : KnownCharacters) {
            const std::string prefix = name;
            const std::string value(valueName);
            const std::string field = prefix == "Maria" ? prefix + value + "Default" + value : prefix + "Default" + value;
            // The base class depends on the template parameters, so AddEntry is found only through
            // this->.
            this->AddEntry(name, prefix + value, field);
        }
    }
};

}  // namespace Development::Character::Repositories

// Stringising must give the key the constructor builds: Bob with OpenLevel gives "BobOpenLevel",
// held in BobOpenLevelKey and read by BobOpenLevel().
#define THICKET_CHARACTER_VALUE(Prefix, Value, Type)                 \
    static constexpr const char* Prefix##Value##Key = #Prefix #Value; \
    Type Prefix##Value() const { return this->CurrentByKey(Prefix##Value##Key); }
// Keep this list in step with KnownCharacters. A name added only there gets an entry but no
// accessor here; a name added only here asks for a key the constructor never registered.
#define THICKET_CHARACTER_VALUES(Value, Type)        \
    THICKET_CHARACTER_VALUE(Bob, Value, Type)        \
    THICKET_CHARACTER_VALUE(Frank, Value, Type)      \
    THICKET_CHARACTER_VALUE(Jack, Value, Type)       \
    THICKET_CHARACTER_VALUE(Mabel, Value, Type)      \
    THICKET_CHARACTER_VALUE(Maria, Value, Type)      \
    THICKET_CHARACTER_VALUE(Pepper, Value, Type)     \
    THICKET_CHARACTER_VALUE(Ray, Value, Type)        \
    THICKET_CHARACTER_VALUE(Victor, Value, Type)

// Passing the new class as Self gives each repository its own base type. Value must be a bare
// identifier, since it is both stringised and pasted into method names.
#define THICKET_CHARACTER_REPOSITORY(Class, Value, Type)                                              \
    class Class : public CharacterRepository<Class, Type> {                                           \
    public:                                                                                           \
        Class() : CharacterRepository(#Value) {}                                                      \
        Type GetCharacter##Value(const Character& character) const { return Lookup(NameOf(character)); } \
        Type GetCharacter##Value(std::string_view name) const { return Lookup(name); }                \
        THICKET_CHARACTER_VALUES(Value, Type)                                                         \
    };
