// Fuzz target: a daily quest list as a player's disk may hold it. Whatever the reader accepts is
// a list of quests with sound values (finite, a target above 0, progress within 0..target),
// and writing it gives bytes that read back to the same list and write out the same again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "DailyQuests/XmlCallbackSerializer.h"
#include "engine/core/Exceptions.h"

namespace {

using Development::DailyQuests::DailyQuest;
using Development::DailyQuests::XmlCallbackSerializer;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::vector<DailyQuest*> View(const XmlCallbackSerializer::QuestList& quests) {
    std::vector<DailyQuest*> view;
    for (const auto& q : quests) view.push_back(q.get());
    return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Engine::TimeZone zone = Engine::TimeZone::Fixed(180);
    const XmlCallbackSerializer serializer;
    XmlCallbackSerializer::QuestList quests;
    try {
        quests = serializer.Deserialize(bytes, "CurrentDailyQuests.xml", zone);
    } catch (const Engine::DataError&) {
        return 0;
    }
    for (const auto& q : quests) {
        Check(q != nullptr);
        Check(std::isfinite(q->TargetValue) && q->TargetValue > 0);
        Check(std::isfinite(q->CurrentValue) && q->CurrentValue >= 0 && q->CurrentValue <= q->TargetValue);
    }
    const std::string written = XmlCallbackSerializer::Serialize(View(quests));
    XmlCallbackSerializer::QuestList again;
    try {
        again = serializer.Deserialize(written, "written", zone);
    } catch (const Engine::DataError&) {
        std::abort();  // what was written must read back
    }
    Check(again.size() == quests.size());
    for (size_t i = 0; i < quests.size(); ++i) {
        Check(again[i]->TypeName() == quests[i]->TypeName());
        Check(again[i]->Name == quests[i]->Name && again[i]->Description == quests[i]->Description);
        Check(again[i]->TargetValue == quests[i]->TargetValue);
        Check(again[i]->questTimeType == quests[i]->questTimeType);
        Check(again[i]->StartTime.Ticks() == quests[i]->StartTime.Ticks());
    }
    Check(XmlCallbackSerializer::Serialize(View(again)) == written);
    return 0;
}
