#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/XmlElementWriter.h"

namespace pugi {
class xml_document;
}

namespace Engine {

// Builds one stored XML document the way the records have always been written: the
// declaration `<?xml version="1.0" encoding="utf-8"?>`, a root element declaring the XML
// Schema instance namespace as "xsi" and the XML Schema namespace as "xsd", children indented
// by two spaces, UTF-8 throughout. A list of records of a base class is a root such as
// "ArrayOfDailyQuest" with one element per record carrying xsi:type.
//
//   XmlDocumentWriter doc("ArrayOfDailyQuest");
//   doc.Root().AddElement("DailyQuest").SetXsiType("ShotQuest").AddText("Name", "ShotTask")...;
//   folder.WriteFileAtomically("CurrentDailyQuests.xml", doc.ToString());
class XmlDocumentWriter {
public:
    static constexpr const char* XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
    static constexpr const char* XsdNamespace = "http://www.w3.org/2001/XMLSchema";

    explicit XmlDocumentWriter(std::string_view rootName);
    ~XmlDocumentWriter();
    XmlDocumentWriter(const XmlDocumentWriter&) = delete;
    XmlDocumentWriter& operator=(const XmlDocumentWriter&) = delete;

    XmlElementWriter Root();
    std::string ToString() const;

private:
    std::unique_ptr<pugi::xml_document> document;
};

}  // namespace Engine
