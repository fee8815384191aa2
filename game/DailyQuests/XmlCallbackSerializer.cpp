/*
 * Turns a list of quests into an XML document and back. Writing puts out the common fields of a
 * quest and then lets the quest add its own; reading makes the object from the stored class name,
 * fills those fields, checks the numbers and, once the whole list is in, gives the quests their
 * finishing call. No state is kept between calls, and an error thrown on the way discards the
 * quests read so far.
 */
#include "DailyQuests/XmlCallbackSerializer.h"

#include <algorithm>
#include <cmath>

#include "DailyQuests/CollectCoinsQuest.h"
#include "DailyQuests/CollectGemsQuest.h"
#include "DailyQuests/MakeFragsQuest.h"
#include "DailyQuests/PlayMatchQuest.h"
#include "DailyQuests/ReachLevelQuest.h"
#include "DailyQuests/RunDistanceQuest.h"
#include "DailyQuests/ShotQuest.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/XmlDocumentReader.h"
#include "engine/platform/XmlDocumentWriter.h"

namespace Development::DailyQuests {

// These names must match what the classes return from TypeName, because Serialize stores that
// string. A quest class without a line here can be written, but a list holding it fails to load.
std::unique_ptr<DailyQuest> XmlCallbackSerializer::Create(std::string_view typeName) {
    if (typeName == "MakeFragsQuest") return std::make_unique<MakeFragsQuest>();
    if (typeName == "CollectGemsQuest") return std::make_unique<CollectGemsQuest>();
    if (typeName == "ReachLevelQuest") return std::make_unique<ReachLevelQuest>();
    if (typeName == "RunDistanceQuest") return std::make_unique<RunDistanceQuest>();
    if (typeName == "ShotQuest") return std::make_unique<ShotQuest>();
    if (typeName == "PlayMatchQuest") return std::make_unique<PlayMatchQuest>();
    if (typeName == "CollectCoinsQuest") return std::make_unique<CollectCoinsQuest>();
    return nullptr;
}

std::string XmlCallbackSerializer::Serialize(const std::vector<DailyQuest*>& quests) {
    Engine::XmlDocumentWriter document(RootName);
    for (const DailyQuest* quest : quests) {
        // Null entries are skipped, so the document may hold fewer elements than the list.
        if (!quest) continue;
        auto element = document.Root().AddElement(ElementName);
        element.SetXsiType(quest->TypeName())
            .AddText("Name", quest->Name)
            .AddText("Description", quest->Description)
            .AddFloat("TargetValue", quest->TargetValue)
            .AddEnum("dailyQuestType", quest->dailyQuestType)
            .AddEnum("questTimeType", quest->questTimeType)
            .AddFloat("CurrentValue", quest->CurrentValue)
            .AddDateTime("StartTime", quest->StartTime);
        quest->WriteExtraFields(element);
    }
    return document.ToString();
}

XmlCallbackSerializer::QuestList XmlCallbackSerializer::Deserialize(std::string_view bytes, const std::string& sourceName,
                                                                    const Engine::TimeZone& zone) const {
    const Engine::XmlDocumentReader document(bytes, sourceName, zone);
    const Engine::XmlElementReader root = document.Root();
    if (root.Name() != RootName)
        throw Engine::DataError(sourceName + ": the root element is " + std::string(root.Name()) + ", not " + RootName);
    QuestList quests;
    for (const Engine::XmlElementReader& element : root.Children(ElementName)) {
        const std::string type = element.XsiType();
        std::unique_ptr<DailyQuest> quest = Create(type);
        // A missing class name and an unknown one both end the load; only the message differs.
        if (!quest)
            throw Engine::DataError(sourceName + ": " + element.Path() +
                                    (type.empty() ? std::string(" names no quest class")
                                                  : " is of the unknown class '" + type + "'"));
        element.ReadText("Name", quest->Name);
        element.ReadText("Description", quest->Description);
        element.ReadFloat("TargetValue", quest->TargetValue);
        element.ReadEnum("questTimeType", quest->questTimeType);
        element.ReadFloat("CurrentValue", quest->CurrentValue);
        element.ReadDateTime("StartTime", quest->StartTime);
        quest->ReadExtraFields(element);
        // The finite check is needed beside the comparison: NaN <= 0 is false, so NaN would
        // otherwise pass as a target.
        if (!std::isfinite(quest->TargetValue) || quest->TargetValue <= 0)
            throw Engine::DataError(sourceName + ": " + element.Path() + " has no target above 0");
        // Has to come before the clamp, which returns NaN unchanged and would turn an infinite
        // value into a reached target.
        if (!std::isfinite(quest->CurrentValue))
            throw Engine::DataError(sourceName + ": " + element.Path() + " has a current value that is not a number");
        // With a target of 10, a stored 14 becomes 10 and -3 becomes 0. The target is above 0
        // here, so the bounds are in the order std::clamp requires.
        quest->CurrentValue = std::clamp(quest->CurrentValue, 0.0f, quest->TargetValue);
        quests.push_back(std::move(quest));
    }
    // Runs after the loop, so a bad element late in the list throws before any quest has been
    // finished.
    CheckForDeserializationCallbacks(quests);
    return quests;
}

void XmlCallbackSerializer::CheckForDeserializationCallbacks(const QuestList& quests) const {
    for (const auto& quest : quests)
        if (quest) quest->OnDeserialization(*this);
}

}  // namespace Development::DailyQuests
