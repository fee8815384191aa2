#pragma once
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/platform/XmlText.h"

namespace pugi {
struct xml_node_struct;
}

namespace Engine {

// One element of a document being written (see XmlDocumentWriter). A light handle: copies
// refer to the same element, valid while its document lives. Each Add* appends a child
// element holding one value in its stored text form (XmlText); an empty text is written as an
// empty element.
class XmlElementWriter {
public:
    // A child element for a nested record; fill it through the returned handle.
    XmlElementWriter AddElement(std::string_view name);
    // The xsi:type attribute naming the concrete class of a record in a list of a base class.
    XmlElementWriter& SetXsiType(std::string_view typeName);

    XmlElementWriter& AddText(std::string_view name, std::string_view text);
    XmlElementWriter& AddInt(std::string_view name, int value);
    XmlElementWriter& AddFloat(std::string_view name, float value);
    XmlElementWriter& AddBool(std::string_view name, bool value);
    XmlElementWriter& AddDateTime(std::string_view name, const DateTime& value);
    template <class E>
    XmlElementWriter& AddEnum(std::string_view name, E value) {
        return AddText(name, XmlText::FormatEnum(value));
    }

private:
    friend class XmlDocumentWriter;
    explicit XmlElementWriter(pugi::xml_node_struct* node) : node(node) {}
    pugi::xml_node_struct* node;
};

}  // namespace Engine
