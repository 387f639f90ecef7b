// The thin layer between the model files and pugixml. Reading: an element named by a format is
// found by name and an absent one reads as an empty element; the items of a list are taken by
// position among the element children only (text, comments and the like never count); a
// missing attribute is a conversion error like a text that is not a number. Every error names
// the file and the element. Writing: typed attribute values in the model files' text forms.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class TXmlElement {
  public:
    TXmlElement(pugi::xml_node Node, const std::string& SourceName)
        : fNode(Node), fSource(&SourceName) {}

    pugi::xml_node Node() const { return fNode; }
    const std::string& SourceName() const { return *fSource; }
    bool Exists() const { return !fNode.empty(); }

    // The first child element of that name, or an empty element.
    TXmlElement Child(const char* Name) const;
    // The element children in order.
    std::vector<TXmlElement> Elements() const;
    // The first Count element children, Count having been read from the attribute CountName
    // (of this element or its parent); raises when there are fewer.
    std::vector<TXmlElement> Items(int Count, const char* CountName) const;

    bool HasAttribute(const char* Name) const;
    std::string String(const char* Name) const;
    std::int32_t Integer(const char* Name) const;
    // A non-negative Integer.
    int Count(const char* Name) const;
    double Number(const char* Name) const;  // "." or "," as the decimal separator
    bool Boolean(const char* Name) const;   // "true" or "false", any case
    // An ordinal below Count of an enumeration.
    template <class Enum>
    Enum Ordinal(const char* Name, int Count) const {
        return static_cast<Enum>(OrdinalValue(Name, Count));
    }
    // The element's text as a number.
    double TextNumber() const;

    // Raises Error("Cannot read file <source>: <What> (<path of this element>)").
    [[noreturn]] void Fail(const std::string& What) const;
    // "NeuronalNet/Layers/Layer[2]": names, with the position among the parent's element
    // children.
    std::string Path() const;

  private:
    std::string_view Attribute(const char* Name) const;  // raises when missing
    int OrdinalValue(const char* Name, int Count) const;

    pugi::xml_node fNode;
    const std::string* fSource;
    // For an absent element: where it was looked for.
    pugi::xml_node fParent;
    const char* fMissingName = nullptr;
};

// A parsed file: the document and the text it was parsed from, in place. A byte-order mark
// selects UTF-8 or UTF-16, text that is valid UTF-8 is taken as it is, and anything else is read
// as Windows-1251. Text that is not well-formed XML with one root element raises Error naming
// the file.
class TXmlDocument {
  public:
    TXmlDocument(std::string Bytes, std::string SourceName);
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    TXmlElement Root() const { return TXmlElement(fDocument.document_element(), fSourceName); }
    const std::string& SourceName() const { return fSourceName; }

  private:
    std::string fSourceName;
    std::string fText;
    pugi::xml_document fDocument;
};

// Attribute values in the model files' text forms, for what a network kind adds to its file:
// numbers in the general format that keeps every value exactly, with the user's decimal
// separator; integers plain; "true" / "false".
void SetXmlAttribute(pugi::xml_node Node, const char* Name, const std::string& Value);
void SetXmlAttribute(pugi::xml_node Node, const char* Name, const char* Value);
void SetXmlAttribute(pugi::xml_node Node, const char* Name, double Value);
void SetXmlAttribute(pugi::xml_node Node, const char* Name, std::int64_t Value);
void SetXmlAttribute(pugi::xml_node Node, const char* Name, int Value);
void SetXmlAttribute(pugi::xml_node Node, const char* Name, bool Value);

}  // namespace vexa
