/*
 * Reads an XML document through pugixml and hands out light element handles. The constructor
 * parses the bytes and rejects malformed input; Root gives the first handle, and Child and
 * Children derive further ones that carry the same reader pointer. The reader must therefore
 * outlive its handles, which use it for the source name and the time zone. The typed Read methods
 * return false for a missing child and throw DataError, with the element's path, for text that
 * does not parse.
 */
#include "engine/platform/XmlDocumentReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

#include "engine/core/Exceptions.h"
#include "engine/platform/XmlDocumentWriter.h"

namespace Engine {

namespace {

pugi::xml_node Node(pugi::xml_node_struct* node) { return pugi::xml_node(node); }

// The namespace a prefix stands for at `node`: the nearest declaration in scope.
std::string_view NamespaceOf(pugi::xml_node node, std::string_view prefix) {
    // Only prefixed declarations are looked up: for "p" the attribute sought is "xmlns:p", from
    // the node up through its ancestors. The view returned points into the parsed document.
    const std::string attributeName = "xmlns:" + std::string(prefix);
    for (; node && node.type() == pugi::node_element; node = node.parent())
        if (auto a = node.attribute(attributeName.c_str())) return a.value();
    return {};
}

// Shows a bad text in a message without flooding the log with a huge or binary value.
std::string Quote(std::string_view text) {
    std::string out = "'";
    const size_t limit = 64;
    // A text of 70 bytes shows its first 64 and then "..."; control characters, line breaks among
    // them, become '?' so the message stays on one line.
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out.push_back(c < 0x20 ? '?' : static_cast<char>(c));
    }
    if (text.size() > limit) out += "...";
    return out + "'";
}

}  // namespace

// ---- XmlElementReader ----

std::string_view XmlElementReader::Name() const { return Node(node).name(); }

// The attribute is recognized by the namespace its prefix stands for, not by the prefix itself, so
// a document may use another prefix than "xsi". An unprefixed "type" is ignored. The value loses
// its own prefix: "p:Coin" gives "Coin". Empty when there is no such attribute.
std::string XmlElementReader::XsiType() const {
    for (auto a : Node(node).attributes()) {
        const std::string_view name = a.name();
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos || name.substr(colon + 1) != "type") continue;
        if (NamespaceOf(Node(node), name.substr(0, colon)) != XmlDocumentWriter::XsiNamespace) continue;
        const std::string_view value = XmlText::Trim(a.value());
        const size_t valueColon = value.find(':');
        return std::string(valueColon == std::string_view::npos ? value : value.substr(valueColon + 1));
    }
    return {};
}

// Walks from the element up to the document node, which is not an element and ends the loop, then
// joins the parts in reverse. For the second of three "item" elements under "root", `count` ends
// at 3 and `index` at 2, giving "root/item[2]"; a lone one gives "root/item".
std::string XmlElementReader::Path() const {
    std::vector<std::string> parts;
    for (auto n = Node(node); n && n.type() == pugi::node_element; n = n.parent()) {
        std::string part = n.name();
        // The position among siblings of the same name, when there is more than one.
        size_t index = 1, count = 0;
        bool before = true;
        if (n.parent()) {
            for (auto sibling : n.parent().children(n.name())) {
                ++count;
                if (sibling == n) before = false;
                else if (before) ++index;
            }
        }
        if (count > 1) {
            part += '[';
            part += std::to_string(index);
            part += ']';
        }
        parts.push_back(std::move(part));
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path.push_back('/');
        path += *it;
    }
    return path;
}

// Joins the direct text and CDATA pieces in document order, so "12" followed by a CDATA "3" reads
// as "123". Text inside child elements is not included.
std::string XmlElementReader::Text() const {
    std::string text;
    for (auto child : Node(node).children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

std::vector<XmlElementReader> XmlElementReader::Children(std::string_view name) const {
    std::vector<XmlElementReader> result;
    for (auto child : Node(node).children()) {
        if (child.type() != pugi::node_element) continue;
        // An empty name selects every child element. Names are compared as written, with any
        // prefix.
        if (!name.empty() && name != child.name()) continue;
        result.push_back(XmlElementReader(child.internal_object(), document));
    }
    return result;
}

// With several children of that name the first one counts.
std::optional<XmlElementReader> XmlElementReader::Child(std::string_view name) const {
    for (auto child : Node(node).children())
        if (child.type() == pugi::node_element && name == child.name())
            return XmlElementReader(child.internal_object(), document);
    return std::nullopt;
}

// Called on the child that failed to parse, so the path and the quoted text are that child's own.
void XmlElementReader::ThrowBadValue(const char* expected) const {
    throw DataError(document->SourceName() + ": " + Path() + " holds " + Quote(Text()) + ", not " + expected);
}

bool XmlElementReader::ReadText(std::string_view name, std::string& out) const {
    const auto child = Child(name);
    // A missing child leaves `out` untouched, so a caller can preset a default; an element that is
    // present but empty gives an empty string and true.
    if (!child) return false;
    out = child->Text();
    return true;
}

bool XmlElementReader::ReadInt(std::string_view name, int& out) const {
    const auto child = Child(name);
    if (!child) return false;
    // Text that is present but wrong is an error and is not treated as missing, so a bad value
    // does not pass silently for the default.
    if (!XmlText::ParseInt(child->Text(), out)) child->ThrowBadValue("an integer");
    return true;
}

bool XmlElementReader::ReadFloat(std::string_view name, float& out) const {
    const auto child = Child(name);
    if (!child) return false;
    if (!XmlText::ParseFloat(child->Text(), out)) child->ThrowBadValue("a number");
    return true;
}

bool XmlElementReader::ReadBool(std::string_view name, bool& out) const {
    const auto child = Child(name);
    if (!child) return false;
    if (!XmlText::ParseBool(child->Text(), out)) child->ThrowBadValue("true or false");
    return true;
}

bool XmlElementReader::ReadDateTime(std::string_view name, DateTime& out) const {
    const auto child = Child(name);
    if (!child) return false;
    // The document's zone goes into the parse, so every date read from one document uses the same
    // one.
    if (!XmlText::ParseDateTime(child->Text(), document->Zone(), out)) child->ThrowBadValue("a date and time");
    return true;
}

// ---- XmlDocumentReader ----

XmlDocumentReader::XmlDocumentReader(std::string_view bytes, std::string sourceName, TimeZone zone)
    : document(std::make_unique<pugi::xml_document>()), sourceName(std::move(sourceName)), zone(zone) {
    // A text field that is all white space is kept as written (parse_ws_pcdata_single); the
    // indentation between elements is not character data of any field.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    // load_buffer works on its own copy, so `bytes` need not outlive the constructor.
    const auto result = document->load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    // The parameter `sourceName` was moved from in the initializer list, so the messages use the
    // member through `this`.
    if (!result)
        throw DataError(this->sourceName + ": not a well-formed XML document (" + result.description() + " at byte " +
                        std::to_string(result.offset) + ")");
    // The parser also takes several top-level elements; a document has exactly one root.
    int elements = 0;
    // Counts elements only, as other top-level nodes are no roots. A document without any element
    // has already failed in the parser.
    for (auto node : document->children()) elements += node.type() == pugi::node_element ? 1 : 0;
    if (elements > 1)
        throw DataError(this->sourceName + ": not a well-formed XML document (more than one root element)");
}

// Defined here, where pugi::xml_document is a complete type, as deleting it through unique_ptr
// requires.
XmlDocumentReader::~XmlDocumentReader() = default;

XmlElementReader XmlDocumentReader::Root() const {
    return XmlElementReader(document->document_element().internal_object(), this);
}

}  // namespace Engine
