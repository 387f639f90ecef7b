// The word-vector network: one input and one output cell per dictionary word and a small
// hidden layer between them. For every word of the text the word is put on the inputs (+1 on
// its cell, -1 on all others) and the outputs are taught the words around it (target 1, all
// others 0). The weights into the hidden layer are the word vectors; what the user sees is the
// output layer's statistics, reported through its OnCalcLearnStat event.
//
// Layers: 0 the bias cell (ManageL), 1 the words in (InputL), 2 the vectors (HiddenL, fed by
// layer 1 and the bias), 3 the words out (OutputL, fed by layer 2 and the bias, logistic
// error). One subnet, "Subnet one", holds every cell.
//
// A run drives it like this:
//     TWord2Vec net(owner, dictionaryFile, 30);        // raises on a bad dictionary
//     net.InitWeights();
//     TLayer& out = net.Layer(TWord2Vec::kOutputLayer);
//     out.SetStatActOn(); out.SetStatLearnOn(); out.SetStatCount(30);
//     out.SetOnCalcLearnStat(handler);                  // every 30 learning steps
//     net.SetCoefLearn(coef);
//     net.SetOnPassEnd(hook);                           // optional: after every pass
//     for (int pass = 0; pass < 4; ++pass) {
//         net.LoadText(textFile);                      // raises on a bad text, before learning
//         net.LearnText(2, 2);
//         if (host.Yield()) break;                     // stop between passes
//     }
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "neural/NeuronalNet.h"
#include "word2vec/Tokens.h"

namespace vexa {

class TWord2Vec : public TNeuronalNet {
  public:
    static constexpr int kBiasLayer = 0;
    static constexpr int kInputLayer = 1;
    static constexpr int kHiddenLayer = 2;
    static constexpr int kOutputLayer = 3;

    // Called when LearnText has made its last step, with the network.
    using TOnPassEnd = std::function<void(TWord2Vec& Net)>;

    // Builds the network from the dictionary file with VecRange hidden cells; every weight 0
    // (InitWeights draws them). A bad dictionary raises before anything is built.
    TWord2Vec(void* Owner, const std::string& Filedict, int VecRange);

    const TDict& Dict() const { return fDict; }
    const TTokenText& Text() const { return fText; }
    int CurWord() const { return fCurWord; }
    double CoefLearn() const { return fCoefLearn; }
    void SetCoefLearn(double v) { fCoefLearn = v; }
    const TOnPassEnd& OnPassEnd() const { return fOnPassEnd; }
    void SetOnPassEnd(TOnPassEnd v) { fOnPassEnd = std::move(v); }

    // Replaces the text by the file's. Every line is read and every token checked against the
    // dictionary first: a bad file raises (naming the file and line) and the text stays.
    void LoadText(const std::string& FileText);

    // Puts the word of text position Word on the inputs and runs the forward pass.
    void WActivate(int Word);
    // One learning step for the word at CurWord(): its BackWnd predecessors and ForwWnd
    // successors are the targets; the rate is CoefLearn x min(largest relative error, 1).
    void StepLearn(int ForwWnd, int BackWnd);
    // One step per token in text order, the windows cut at both ends of the text; then the
    // OnPassEnd hook.
    void LearnText(int ForwWnd, int BackWnd);

  private:
    TDict fDict;
    TTokenText fText;
    int fCurWord = 0;
    double fCoefLearn = 0.1;
    TOnPassEnd fOnPassEnd;
    TArray1D fInputs;  // the input pattern of WActivate
};

}  // namespace vexa
