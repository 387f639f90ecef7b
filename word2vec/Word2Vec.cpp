#include "word2vec/Word2Vec.h"

#include <algorithm>
#include <utility>

namespace vexa {

namespace {

constexpr double kInputOn = 1.0;
constexpr double kInputOff = -1.0;
constexpr double kTargetOn = 1.0;
constexpr double kTargetOff = 0.0;

// Parameters of the hidden and output layers as the network is built (their Nu is replaced by
// the first learning step).
constexpr double kAlfa = 0.5;
constexpr double kMu = 0.3;
constexpr double kNu = 0.001;
constexpr double kInWeight = 0.7;

constexpr TSetting kLayerSetting{TSettingItem::sAlfa, TSettingItem::sNu, TSettingItem::sMu,
                                 TSettingItem::sAFType};

// Each cell's connection arrays get their final size at once, cell after cell, so that a pass
// over a layer reads memory in order instead of arrays scattered by regrowth.
void ReserveInputs(const TLayer& layer, int count) {
    for (const auto& cell : layer.Neurons())
        cell->ReserveConnections(count);
}

void SetLayer(TLayer& layer, TActivationFunctionType f, double nu) {
    layer.SetAlfa(kAlfa);
    layer.SetMu(kMu);
    layer.SetNu(nu);
    layer.SetActivationFunction(f);
    layer.SetAllNeurons(kLayerSetting);
}

}  // namespace

TWord2Vec::TWord2Vec(void* Owner, const std::string& Filedict, int VecRange) : TNeuronalNet(Owner) {
    fDict.LoadDict(Filedict);
    const int words = fDict.Count();

    TSubnet& subnet = AddSubnet();
    subnet.SetName("Subnet one");

    TLayer& bias = AddLayer(TLayerType::ManageL);
    TNeuron& one = bias.CreateNeuron();
    one.SetAlfa(1.0);
    one.SetS(1.0);
    one.Spyke();

    TLayer& input = AddLayer(TLayerType::InputL);
    input.CreateNeurons(words);
    SetLayer(input, TActivationFunctionType::afHtanh, 0);

    TLayer& hidden = AddLayer(TLayerType::HiddenL);
    hidden.CreateNeurons(VecRange);
    ReserveInputs(hidden, words + 1);
    hidden.ConnectToLayer(input);
    hidden.ConnectToLayer(bias);
    hidden.SetInWeight(kInWeight);
    SetLayer(hidden, TActivationFunctionType::afHtanh, kNu);

    TLayer& output = AddLayer(TLayerType::OutputL);
    output.CreateNeurons(words);
    ReserveInputs(output, hidden.NeuronCount() + 1);
    output.ConnectToLayer(hidden);
    output.ConnectToLayer(bias);
    output.SetInWeight(kInWeight);
    SetLayer(output, TActivationFunctionType::afSigmoid, kNu);
    output.SetErrorFunctionType(TErrorFunctionType::efLogistic);

    subnet.AddLayer(bias);
    subnet.AddLayer(input);
    subnet.AddLayer(hidden);
    subnet.AddLayer(output);
}

void TWord2Vec::LoadText(const std::string& FileText) {
    TTokenText text;
    text.LoadText(FileText, fDict.Count());
    fText = std::move(text);
}

void TWord2Vec::WActivate(int Word) {
    fCurWord = Word;
    const int token = fText.Item(Word).fToken;
    TLayer& input = Layer(kInputLayer);
    if (token < 0 || token >= input.NeuronCount()) throw Error(kArgumentOutOfRange);
    // -1 on every input and then +1 on the word's, given in one pass: each cell ends with the
    // same value and activation either way.
    fInputs.assign(static_cast<std::size_t>(input.NeuronCount()), kInputOff);
    fInputs[static_cast<std::size_t>(token)] = kInputOn;
    SetInputs(input, fInputs);
    Activate();
}

void TWord2Vec::StepLearn(int ForwWnd, int BackWnd) {
    TLayer& output = Layer(kOutputLayer);
    for (const auto& cell : output.Neurons())
        cell->SetD(kTargetOff);
    auto target = [&](int position) {
        const int token = fText.Item(position).fToken;
        if (token < 0 || token >= output.NeuronCount()) throw Error(kArgumentOutOfRange);
        output.Neuron(token).SetD(kTargetOn);
    };
    for (int k = 1; k <= BackWnd; ++k)
        target(fCurWord - k);
    for (int k = 1; k <= ForwWnd; ++k)
        target(fCurWord + k);

    BackPropError();
    const double m = output.GetMaxVarErr();
    // The rate follows the largest relative error, capped at CoefLearn.
    if (m * fCoefLearn >= fCoefLearn)
        SetNu(fCoefLearn);
    else
        SetNu(m * fCoefLearn);
    SetAllNeurons({TSettingItem::sNu});
    Learn();
}

void TWord2Vec::LearnText(int ForwWnd, int BackWnd) {
    fCurWord = 0;
    // The count is read at every step: a statistics handler runs user code in between.
    while (fCurWord < fText.Count()) {
        WActivate(fCurWord);
        const int bw = std::min(fCurWord, BackWnd);
        const int fw = std::min(ForwWnd, fText.Count() - 1 - fCurWord);
        StepLearn(fw, bw);
        ++fCurWord;
    }
    if (fOnPassEnd) {
        // A copy: the hook may replace itself.
        const TOnPassEnd hook = fOnPassEnd;
        hook(*this);
    }
}

}  // namespace vexa
