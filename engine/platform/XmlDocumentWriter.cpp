/*
 * Builds an XML document as a pugixml tree in memory and turns it into text on request.
 * XmlDocumentWriter owns the tree, while XmlElementWriter holds only a raw node pointer into it
 * and wraps that pointer again for each call. The typed Add methods format their value through
 * XmlText and pass it to AddText, which does the appending. Chained calls keep returning the same
 * parent, so they add siblings; AddElement is the way down a level.
 */
#include "engine/platform/XmlDocumentWriter.h"

#include <pugixml.hpp>

#include <sstream>

namespace Engine {

namespace {
pugi::xml_node Node(pugi::xml_node_struct* node) { return pugi::xml_node(node); }
}  // namespace

XmlElementWriter XmlElementWriter::AddElement(std::string_view name) {
    // The name is copied into a std::string because pugixml wants a terminated C string and a
    // string_view need not end in a null.
    return XmlElementWriter(Node(node).append_child(std::string(name).c_str()).internal_object());
}

XmlElementWriter& XmlElementWriter::SetXsiType(std::string_view typeName) {
    auto n = Node(node);
    // Looking the attribute up first makes a second call replace the type; two attributes of one
    // name would not be well-formed XML.
    auto attribute = n.attribute("xsi:type");
    if (!attribute) attribute = n.append_attribute("xsi:type");
    attribute.set_value(std::string(typeName).c_str());
    return *this;
}

XmlElementWriter& XmlElementWriter::AddText(std::string_view name, std::string_view text) {
    auto child = Node(node).append_child(std::string(name).c_str());
    // An empty text stays an empty element (<Name />) rather than an open/close pair.
    if (!text.empty()) child.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    return *this;
}

XmlElementWriter& XmlElementWriter::AddInt(std::string_view name, int value) {
    return AddText(name, XmlText::FormatInt(value));
}

XmlElementWriter& XmlElementWriter::AddFloat(std::string_view name, float value) {
    return AddText(name, XmlText::FormatFloatShortest(value));
}

XmlElementWriter& XmlElementWriter::AddBool(std::string_view name, bool value) {
    return AddText(name, XmlText::FormatBool(value));
}

XmlElementWriter& XmlElementWriter::AddDateTime(std::string_view name, const DateTime& value) {
    return AddText(name, XmlText::FormatDateTime(value));
}

XmlDocumentWriter::XmlDocumentWriter(std::string_view rootName) : document(std::make_unique<pugi::xml_document>()) {
    auto declaration = document->append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    auto root = document->append_child(std::string(rootName).c_str());
    root.append_attribute("xmlns:xsi") = XsiNamespace;
    root.append_attribute("xmlns:xsd") = XsdNamespace;
}

// Defined here because the header only forward-declares xml_document, and unique_ptr needs the
// complete type to delete it.
XmlDocumentWriter::~XmlDocumentWriter() = default;

XmlElementWriter XmlDocumentWriter::Root() { return XmlElementWriter(document->document_element().internal_object()); }

std::string XmlDocumentWriter::ToString() const {
    std::ostringstream out;
    document->save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

}  // namespace Engine
