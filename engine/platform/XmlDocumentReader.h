#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/TimeZone.h"
#include "engine/platform/XmlElementReader.h"

namespace pugi {
class xml_document;
}

namespace Engine {

// Reads one stored XML document (the counterpart of XmlDocumentWriter). The bytes may come
// from a file the player can edit, so nothing in them is trusted: no external entity or
// document type is ever loaded, a malformed document is refused whole, and unknown elements
// are skipped by the record readers.
//
//   XmlDocumentReader doc(*folder.ReadFile("CurrentDailyQuests.xml"), "CurrentDailyQuests.xml");
//   for (const auto& e : doc.Root().Children("DailyQuest")) { e.XsiType(); e.ReadFloat("TargetValue", q.TargetValue); }
class XmlDocumentReader {
public:
    // Throws DataError naming `sourceName` when the bytes are not one well-formed document.
    XmlDocumentReader(std::string_view bytes, std::string sourceName, TimeZone zone = TimeZone::System());
    ~XmlDocumentReader();
    XmlDocumentReader(const XmlDocumentReader&) = delete;
    XmlDocumentReader& operator=(const XmlDocumentReader&) = delete;

    XmlElementReader Root() const;
    const std::string& SourceName() const { return sourceName; }
    const TimeZone& Zone() const { return zone; }

private:
    std::unique_ptr<pugi::xml_document> document;
    std::string sourceName;
    TimeZone zone;
};

}  // namespace Engine
