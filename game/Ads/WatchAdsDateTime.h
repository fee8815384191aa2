#pragma once
#include "DailyQuests/IDeserializationCallback.h"
#include "engine/core/DateTime.h"

namespace Development::Ads {

// The stored moments from which each coin advertisement may be watched again. A fresh record
// has both at the minimum date.
class WatchAdsDateTime : public DailyQuests::IDeserializationCallback {
public:
    Engine::DateTime GemsAdsTime = Engine::DateTime::MinValue();   // hard coins
    Engine::DateTime CoinsAdsTime = Engine::DateTime::MinValue();  // soft coins

    void OnDeserialization(const DailyQuests::XmlCallbackSerializer&) override {}
};

}  // namespace Development::Ads
