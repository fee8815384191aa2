#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DailyQuests/DailyQuest.h"

namespace Development::DailyQuests {

// The stored form of a list of quests, and the reader that lets every quest it made finish
// itself (OnDeserialization) once all of its fields are in.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <ArrayOfDailyQuest xmlns:xsi="..." xmlns:xsd="...">
//     <DailyQuest xsi:type="ShotQuest">
//       <Name>ShotTask</Name> <Description>...</Description> <TargetValue>10</TargetValue>
//       <dailyQuestType>ShotsAmount</dailyQuestType> <questTimeType>Generally</questTimeType>
//       <CurrentValue>0</CurrentValue> <StartTime>2024-05-01T13:45:12.1234567+03:00</StartTime>
//     </DailyQuest> ...
//
// The class named by xsi:type decides the kind; the stored kind element is written for other
// readers and not trusted. The file may have been edited, so a quest whose numbers make no
// sense (not finite, a target at or below 0) spoils the whole list, and a current value outside
// 0..target is brought inside.
class XmlCallbackSerializer {
public:
    using QuestList = std::vector<std::unique_ptr<DailyQuest>>;

    static constexpr const char* RootName = "ArrayOfDailyQuest";
    static constexpr const char* ElementName = "DailyQuest";

    // A new empty quest of the class a stored type names, or null for a class it does not know.
    static std::unique_ptr<DailyQuest> Create(std::string_view typeName);

    static std::string Serialize(const std::vector<DailyQuest*>& quests);
    // Reads a whole list, then runs CheckForDeserializationCallbacks on it. Times are read into
    // the local time of `zone`. Throws Engine::DataError naming `sourceName` when the bytes are
    // not one well-formed list of known quests with sound values; nothing half-read is returned.
    QuestList Deserialize(std::string_view bytes, const std::string& sourceName, const Engine::TimeZone& zone) const;
    // Every quest of the list finishes itself, in list order.
    void CheckForDeserializationCallbacks(const QuestList& quests) const;
};

}  // namespace Development::DailyQuests
