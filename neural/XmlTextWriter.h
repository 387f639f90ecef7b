// Writes an XML document as text straight to its destination, in the layout pugixml gives
// (two-space indentation, "<Empty />", "<Item>text</Item>"), so that saving a large network
// needs no document tree in memory.
#pragma once

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class TXmlTextWriter {
  public:
    using Sink = std::function<void(std::string_view)>;
    explicit TXmlTextWriter(Sink Out);
    TXmlTextWriter(const TXmlTextWriter&) = delete;
    TXmlTextWriter& operator=(const TXmlTextWriter&) = delete;

    void Declaration();  // <?xml version="1.0" encoding="UTF-8"?>

    // Starts an element; its attributes follow, then one of the three endings.
    void Open(const char* Name);
    void Text(const char* Name, std::string_view Value);
    void Number(const char* Name, double Value);  // every double exactly
    void Integer(const char* Name, long long Value);
    void Boolean(const char* Name, bool Value);  // "true" / "false"
    void CloseEmpty();                           // <Name ... />
    void CloseWithText(std::string_view Value);  // <Name ...>Value</Name>
    void OpenChildren();                         // <Name ...>, then the children, then End()
    void End();                                  // </Name>

    // A pugixml element with everything below it, as a child of the open element.
    void Element(pugi::xml_node Node);

    // Hands what is buffered to the sink (the writer also does so now and then by itself).
    void Flush();

  private:
    void Indent();
    void FlushIfLarge();

    Sink fOut;
    std::string fBuffer;
    std::vector<const char*> fOpen;
};

}  // namespace vexa
