// The XML network reader on arbitrary text: it either refuses it with an Error, leaving the
// network untouched, or builds a network of finite numbers whose document reads back to the same
// document.
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "NetNumbers.h"
#include "neural/NeuronalNet.h"
#include "neural/XmlFormat.h"
#include "neural/XmlTextWriter.h"
#include "numerics/Error.h"

using namespace vexa;

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

std::string DocumentText(const TNeuronalNet& net) {
    std::string text;
    TXmlTextWriter out([&text](std::string_view part) { text += part; });
    const pugi::xml_document noAdditions;
    WriteNetXML(net, noAdditions.document_element(), out);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TNeuronalNet net;
    net.AddLayer(TLayerType::InputL).CreateNeuron();
    const std::string before = net.SaveToStream();
    try {
        net.LoadFromXMLText(text, "fuzz.xml");
    } catch (const Error&) {
        Require(net.SaveToStream() == before);
        return 0;
    }

    Require(fuzz::NumbersAreFinite(net));

    const std::string document = DocumentText(net);
    TNeuronalNet again;
    again.LoadFromXMLText(document, "again.xml");
    Require(DocumentText(again) == document);

    try {
        net.Activate();
    } catch (const MathError&) {
        // Weights and parameters from the file may overflow an activation function.
    }
    (void)net.GetStructureText();
    return 0;
}
