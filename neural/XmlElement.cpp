/*
 * Wraps pugixml nodes for the model readers and writers. A TXmlElement carries its node and a
 * pointer to the source name, so every typed reader can raise through Fail with the file name and
 * the element's Path. Every attribute reader goes through Attribute, which fails when the
 * attribute is absent. TXmlDocument settles the encoding of the text, parses it in place and
 * checks that there is a single root. The SetXmlAttribute overloads turn each value type into text
 * and append it to a node.
 */
#include "neural/XmlElement.h"

#include <limits>

#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "numerics/TextFile.h"

namespace vexa {

namespace {

bool IsElement(pugi::xml_node node) {
    return node.type() == pugi::node_element;
}

// Keeps error messages short: a 45-character text shows its first 40 characters followed by "...",
// inside quotes.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string s = "\"";
    s.append(text.substr(0, kShown));
    if (text.size() > kShown) s += "...";
    s += "\"";
    return s;
}

}  // namespace

// For an absent child, the parent and the name are kept so that Path can say where it was looked
// for. Only the pointer to Name is kept, so Name must outlive the result.
TXmlElement TXmlElement::Child(const char* Name) const {
    TXmlElement child(fNode.child(Name), *fSource);
    if (!child.Exists()) {
        child.fParent = fNode;
        child.fMissingName = Name;
    }
    return child;
}

std::vector<TXmlElement> TXmlElement::Elements() const {
    std::vector<TXmlElement> items;
    for (pugi::xml_node child = fNode.first_child(); child; child = child.next_sibling())
        if (IsElement(child)) items.emplace_back(child, *fSource);
    return items;
}

// Children past Count are ignored. Example: Count = 3 with two element children fails with
// "<CountName> is 3, but there are only 2 elements".
std::vector<TXmlElement> TXmlElement::Items(int Count, const char* CountName) const {
    std::vector<TXmlElement> items;
    // Count comes from the file: no room is reserved for elements that may not be there.
    for (pugi::xml_node child = fNode.first_child();
         child && static_cast<int>(items.size()) < Count; child = child.next_sibling())
        if (IsElement(child)) items.emplace_back(child, *fSource);
    if (static_cast<int>(items.size()) < Count)
        Fail(std::string(CountName) + " is " + std::to_string(Count) + ", but there are only " +
             std::to_string(items.size()) + " elements");
    return items;
}

bool TXmlElement::HasAttribute(const char* Name) const {
    return !fNode.attribute(Name).empty();
}

std::string_view TXmlElement::Attribute(const char* Name) const {
    const pugi::xml_attribute a = fNode.attribute(Name);
    if (a.empty()) Fail("the attribute \"" + std::string(Name) + "\" is missing");
    return a.value();
}

std::string TXmlElement::String(const char* Name) const {
    const std::string_view text = Attribute(Name);
    // Possible only behind a UTF-8 byte-order mark or through a character reference; such a
    // text could not be written back as it was read.
    if (!IsValidUtf8(text))
        Fail("the attribute \"" + std::string(Name) + "\" is not valid UTF-8 text");
    return std::string(text);
}

std::int32_t TXmlElement::Integer(const char* Name) const {
    const std::string_view text = Attribute(Name);
    // A parsed value outside the 32-bit range fails with the same message as text that does not
    // parse.
    const auto v = ParseInteger(text);
    if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
        *v > std::numeric_limits<std::int32_t>::max())
        Fail("the attribute \"" + std::string(Name) + "\" is not an integer: " + Quoted(text));
    return static_cast<std::int32_t>(*v);
}

int TXmlElement::Count(const char* Name) const {
    const std::int32_t n = Integer(Name);
    if (n < 0) Fail("the attribute \"" + std::string(Name) + "\" is negative");
    return n;
}

double TXmlElement::Number(const char* Name) const {
    const std::string_view text = Attribute(Name);
    const auto v = ParseNumber(text);
    if (!v) Fail("the attribute \"" + std::string(Name) + "\" is not a number: " + Quoted(text));
    return *v;
}

bool TXmlElement::Boolean(const char* Name) const {
    const std::string_view text = Attribute(Name);
    // OR-ing with 0x20 turns an ASCII capital into its small letter, so TRUE, True and true all
    // match: 'T' | 0x20 is 't'.
    auto is = [text](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if ((text[i] | 0x20) != word[i]) return false;
        return true;
    };
    if (is("true")) return true;
    if (is("false")) return false;
    Fail("the attribute \"" + std::string(Name) + "\" is not true or false: " + Quoted(text));
}

int TXmlElement::OrdinalValue(const char* Name, int Count) const {
    const std::int32_t v = Integer(Name);
    // Accepts 0 to Count - 1; with Count = 4, the value 4 fails.
    if (v < 0 || v >= Count)
        Fail("the attribute \"" + std::string(Name) + "\" is out of range: " + std::to_string(v));
    return v;
}

double TXmlElement::TextNumber() const {
    const pugi::xml_text text = fNode.text();
    if (text.empty()) Fail("the element has no number");
    const std::string_view value = text.get();
    const auto v = ParseNumber(value);
    if (!v) Fail("the element's text is not a number: " + Quoted(value));
    return *v;
}

std::string TXmlElement::Path() const {
    // An absent element from Child reads as its parent's path followed by "/Name, which is
    // missing".
    if (fNode.empty()) {
        if (fMissingName == nullptr) return "a missing element";
        std::string path = fParent.empty() ? std::string("a missing element")
                                           : TXmlElement(fParent, *fSource).Path();
        return path + "/" + fMissingName + ", which is missing";
    }
    std::vector<std::string> parts;  // innermost first
    // Walks up while the nodes are elements, so it stops at the document node. Each name gets its
    // position among its parent's element children; the root gets none. A second Layer under
    // Layers, where Layers is the root's first element child, reads
    // NeuronalNet/Layers[0]/Layer[1].
    for (pugi::xml_node n = fNode; n && IsElement(n); n = n.parent()) {
        std::string& part = parts.emplace_back(n.name());
        const pugi::xml_node parent = n.parent();
        if (parent && IsElement(parent)) {
            int position = 0;
            for (pugi::xml_node s = parent.first_child(); s != n; s = s.next_sibling())
                if (IsElement(s)) ++position;
            part.append("[").append(std::to_string(position)).append("]");
        }
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path.push_back('/');
        path.append(*it);
    }
    return path;
}

void TXmlElement::Fail(const std::string& What) const {
    throw Error("Cannot read file " + *fSource + ": " + What + " (" + Path() + ")");
}

TXmlDocument::TXmlDocument(std::string Bytes, std::string SourceName)
    : fSourceName(std::move(SourceName)) {
    // Only valid UTF-8 without the byte-order mark is moved in as it is. Text with the mark, or
    // text that is not valid UTF-8, is converted by DecodeText.
    const bool utf8Mark = Bytes.starts_with("\xEF\xBB\xBF");
    // Large files are parsed where they lie, without a copy.
    fText = !utf8Mark && IsValidUtf8(Bytes) ? std::move(Bytes) : DecodeText(Bytes);
    // In-place parsing makes node names and values point into fText, which is declared before
    // fDocument and so outlives it.
    const pugi::xml_parse_result result = fDocument.load_buffer_inplace(
        fText.data(), fText.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        throw Error("Cannot read file " + fSourceName + ": not a well-formed XML document (" +
                    result.description() + " at character " + std::to_string(result.offset) + ")");
    // pugixml takes a run of top-level elements; XML allows one.
    const pugi::xml_node root = fDocument.document_element();
    // Only element siblings after the root count here; comments or processing instructions there
    // are allowed.
    for (pugi::xml_node n = root.next_sibling(); n; n = n.next_sibling())
        if (IsElement(n))
            throw Error("Cannot read file " + fSourceName +
                        ": not a well-formed XML document (a second root element \"" + n.name() +
                        "\")");
}

void SetXmlAttribute(pugi::xml_node Node, const char* Name, const std::string& Value) {
    Node.append_attribute(Name).set_value(Value.c_str());
}

void SetXmlAttribute(pugi::xml_node Node, const char* Name, const char* Value) {
    Node.append_attribute(Name).set_value(Value);
}

void SetXmlAttribute(pugi::xml_node Node, const char* Name, double Value) {
    // Doubles go through FormatExact, the text form that keeps every value exactly.
    SetXmlAttribute(Node, Name, FormatExact(Value));
}

void SetXmlAttribute(pugi::xml_node Node, const char* Name, std::int64_t Value) {
    SetXmlAttribute(Node, Name, std::to_string(Value));
}

void SetXmlAttribute(pugi::xml_node Node, const char* Name, int Value) {
    SetXmlAttribute(Node, Name, std::to_string(Value));
}

void SetXmlAttribute(pugi::xml_node Node, const char* Name, bool Value) {
    SetXmlAttribute(Node, Name, Value ? "true" : "false");
}

}  // namespace vexa
