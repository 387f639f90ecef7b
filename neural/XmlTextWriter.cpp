/*
 * Builds XML text in one string buffer and hands it to the sink in large pieces, so a document of
 * any size never needs more than that buffer. Open pushes the element's name onto a stack whose
 * depth sets the indentation. Attributes are appended straight after it, and one ending
 * (CloseEmpty, CloseWithText, or OpenChildren then End) pops the name. Element prints a pugixml
 * subtree into the same buffer at the current depth. Whatever is left in the buffer reaches the
 * sink only when Flush is called.
 */
#include "neural/XmlTextWriter.h"

#include "numerics/NumberText.h"

namespace vexa {

namespace {

// 65536 bytes. It is checked only after an element ends, so a piece handed to the sink can exceed
// it by one element's text.
constexpr std::size_t kFlushSize = 1 << 16;

// Lets pugixml print into the writer's own buffer, so printed subtrees keep their place among the
// hand-written text and go through the same flushing.
class BufferWriter : public pugi::xml_writer {
  public:
    explicit BufferWriter(std::string& buffer) : buffer_(buffer) {}
    void write(const void* data, std::size_t size) override {
        buffer_.append(static_cast<const char*>(data), size);
    }

  private:
    std::string& buffer_;
};

}  // namespace

TXmlTextWriter::TXmlTextWriter(Sink Out) : fOut(std::move(Out)) {}

void TXmlTextWriter::Declaration() {
    fBuffer += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

// Two spaces per open element, the same "  " that Element passes to pugixml.
void TXmlTextWriter::Indent() {
    fBuffer.append(2 * fOpen.size(), ' ');
}

void TXmlTextWriter::Open(const char* Name) {
    Indent();
    fBuffer += '<';
    fBuffer += Name;
    // Only the pointer is kept, so Name must stay valid until this element is closed.
    fOpen.push_back(Name);
}

void TXmlTextWriter::Text(const char* Name, std::string_view Value) {
    fBuffer += ' ';
    fBuffer += Name;
    fBuffer += "=\"";
    // Escaped as pugixml does, so that additions it prints and the rest agree.
    for (const char c : Value) {
        switch (c) {
            case '&':
                fBuffer += "&amp;";
                break;
            case '<':
                fBuffer += "&lt;";
                break;
            case '"':
                fBuffer += "&quot;";
                break;
            default:
                // Control characters become two-digit decimal references, e.g. a newline (10)
                // gives "&#10;"; two digits suffice because the largest is 31.
                if (static_cast<unsigned char>(c) < 32) {
                    fBuffer += "&#";
                    fBuffer += static_cast<char>('0' + c / 10);
                    fBuffer += static_cast<char>('0' + c % 10);
                    fBuffer += ';';
                } else {
                    fBuffer += c;
                }
        }
    }
    fBuffer += '"';
}

void TXmlTextWriter::Number(const char* Name, double Value) {
    Text(Name, FormatExact(Value));
}

void TXmlTextWriter::Integer(const char* Name, long long Value) {
    Text(Name, std::to_string(Value));
}

void TXmlTextWriter::Boolean(const char* Name, bool Value) {
    Text(Name, Value ? "true" : "false");
}

void TXmlTextWriter::CloseEmpty() {
    fBuffer += " />\n";
    fOpen.pop_back();
    FlushIfLarge();
}

// Value goes in as given, without the escaping Text applies.
void TXmlTextWriter::CloseWithText(std::string_view Value) {
    fBuffer += '>';
    fBuffer += Value;
    fBuffer += "</";
    fBuffer += fOpen.back();
    fBuffer += ">\n";
    fOpen.pop_back();
    FlushIfLarge();
}

// The name stays on the stack, so the children are indented one level deeper until End pops it.
void TXmlTextWriter::OpenChildren() {
    fBuffer += ">\n";
}

void TXmlTextWriter::End() {
    const char* name = fOpen.back();
    fOpen.pop_back();
    // Popping before Indent puts the closing tag at its opening tag's depth.
    Indent();
    fBuffer += "</";
    fBuffer += name;
    fBuffer += ">\n";
    FlushIfLarge();
}

void TXmlTextWriter::Element(pugi::xml_node Node) {
    BufferWriter writer(fBuffer);
    Node.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8,
               static_cast<unsigned int>(fOpen.size()));
    FlushIfLarge();
}

void TXmlTextWriter::FlushIfLarge() {
    if (fBuffer.size() >= kFlushSize) Flush();
}

void TXmlTextWriter::Flush() {
    // An empty buffer never reaches the sink.
    if (fBuffer.empty()) return;
    fOut(fBuffer);
    fBuffer.clear();
}

}  // namespace vexa
