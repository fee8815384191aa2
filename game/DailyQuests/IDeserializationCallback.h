#pragma once

namespace Development::DailyQuests {

class XmlCallbackSerializer;

// Something a reader fills field by field and then lets finish itself: the reader calls
// OnDeserialization once the object holds everything that was stored.
class IDeserializationCallback {
public:
    virtual ~IDeserializationCallback() = default;
    virtual void OnDeserialization(const XmlCallbackSerializer& sender) = 0;
};

}  // namespace Development::DailyQuests
