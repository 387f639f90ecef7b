// The ".net" reader on arbitrary bytes: it either refuses them with an Error, leaving the
// network untouched, or builds a sound network of finite numbers that saves to a stream it reads
// back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "NetNumbers.h"
#include "neural/NeuronalNet.h"
#include "numerics/Error.h"

using namespace vexa;

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TNeuronalNet net;
    net.AddLayer(TLayerType::InputL).CreateNeuron();
    const std::string before = net.SaveToStream();
    try {
        net.LoadFromStream(bytes, "fuzz.net");
    } catch (const Error&) {
        Require(net.SaveToStream() == before);
        return 0;
    }

    Require(fuzz::NumbersAreFinite(net));

    // Saving normalises (names to UTF-8, repeated subnet indices to one); after that a load
    // and a save change nothing.
    const std::string saved = net.SaveToStream();
    TNeuronalNet again;
    again.LoadFromStream(saved, "again.net");
    Require(again.SaveToStream() == saved);

    // The loaded network can be used.
    try {
        net.Activate();
        for (const auto& layer : net.Layers()) {
            (void)layer->InputCount();
            for (const auto& cell : layer->Neurons())
                (void)cell->Activation();
        }
    } catch (const MathError&) {
        // Weights and parameters from the file may overflow an activation function.
    }
    (void)net.GetStructureText();
    return 0;
}
