#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/platform/XmlText.h"

namespace pugi {
struct xml_node_struct;
}

namespace Engine {

class XmlDocumentReader;

// One element of a document being read (see XmlDocumentReader). A light handle, valid while
// its document lives.
//
// The Read* helpers look up the first child element of that name: they return false and leave
// `out` alone when there is none (a field missing from an older file keeps its default), and
// throw DataError naming the file, the element path and the text when the child holds a value
// that is not of the field's form. Children of other names are ignored.
class XmlElementReader {
public:
    std::string_view Name() const;
    // The local part of the xsi:type attribute (its prefix resolved through the namespace
    // declarations in scope), or empty when there is none.
    std::string XsiType() const;
    // "ArrayOfDailyQuest/DailyQuest[2]/StartTime", for messages.
    std::string Path() const;
    // The character data directly inside this element (text and CDATA, concatenated).
    std::string Text() const;

    // Child elements, in document order; only those of `name` when it is not empty.
    std::vector<XmlElementReader> Children(std::string_view name = {}) const;
    std::optional<XmlElementReader> Child(std::string_view name) const;

    bool ReadText(std::string_view name, std::string& out) const;
    bool ReadInt(std::string_view name, int& out) const;
    bool ReadFloat(std::string_view name, float& out) const;
    bool ReadBool(std::string_view name, bool& out) const;
    // Converted to local time of the document's time zone (see XmlText::ParseDateTime).
    bool ReadDateTime(std::string_view name, DateTime& out) const;
    template <class E>
    bool ReadEnum(std::string_view name, E& out) const {
        const auto child = Child(name);
        if (!child) return false;
        if (!XmlText::ParseEnum(child->Text(), out)) child->ThrowBadValue("a member name");
        return true;
    }

private:
    friend class XmlDocumentReader;
    XmlElementReader(pugi::xml_node_struct* node, const XmlDocumentReader* document) : node(node), document(document) {}
    [[noreturn]] void ThrowBadValue(const char* expected) const;

    pugi::xml_node_struct* node;
    const XmlDocumentReader* document;
};

}  // namespace Engine
