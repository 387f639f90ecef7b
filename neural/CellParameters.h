// The parameters of a cell: its activation function and seven numbers. A network and a layer
// hold them as the defaults of their cells, a subnet as what it can push to its members, and a
// cell as its own. One table names the numbers for both file forms and the finiteness check,
// which go through it rather than field by field.
#pragma once

#include <array>
#include <optional>

#include "neural/NeuralTypes.h"

namespace vexa {

struct TCellParameters {
    // In a cell they come first (TNeuron), ordered by use: the forward pass reads the function
    // and the next three numbers, learning the three after them; Thresold1 is only kept.
    TActivationFunctionType ActivationFunction = TActivationFunctionType::afThresold;
    double Alfa = 0;
    double Thresold = 0;
    double ForceContext = 0;
    double Nu = 0;
    double Mu = 0;
    double Noise = 0;
    double Thresold1 = 0;

    // Takes the items of Setting that are parameters from From (sNumSigma and sInWeight are
    // for the receiver to act on).
    void Take(const TCellParameters& From, TSetting Setting);
};

// One of the seven numbers.
struct TCellParameterField {
    const char* Name;         // the field's name, and its attribute on a network or a cell
    const char* DefaultName;  // its attribute on a layer or a subnet, as their cells' default
    double TCellParameters::*Value;
    std::optional<TSettingItem> Item;  // what pushes it down; ForceContext is never pushed
};

// In the order both file forms keep them.
inline constexpr std::array<TCellParameterField, 7> kCellParameterFields = {{
    {"Alfa", "AlfaDef", &TCellParameters::Alfa, TSettingItem::sAlfa},
    {"Thresold", "ThresoldDef", &TCellParameters::Thresold, TSettingItem::sThresold},
    {"Thresold1", "Thresold1Def", &TCellParameters::Thresold1, TSettingItem::sThresold1},
    {"Nu", "fNuDef", &TCellParameters::Nu, TSettingItem::sNu},
    {"Mu", "fMuDef", &TCellParameters::Mu, TSettingItem::sMu},
    {"Noise", "fNoiseDef", &TCellParameters::Noise, TSettingItem::sNoise},
    {"ForceContext", "fForceContextDef", &TCellParameters::ForceContext, std::nullopt},
}};

inline void TCellParameters::Take(const TCellParameters& From, TSetting Setting) {
    for (const TCellParameterField& f : kCellParameterFields)
        if (f.Item && Setting.Contains(*f.Item)) this->*f.Value = From.*f.Value;
    if (Setting.Contains(TSettingItem::sAFType)) ActivationFunction = From.ActivationFunction;
}

// The parameters with their properties, for the four classes that hold them.
class TCellParameterHolder {
  public:
    const TCellParameters& Parameters() const { return fParameters; }
    TCellParameters& Parameters() { return fParameters; }

    TActivationFunctionType ActivationFunction() const { return fParameters.ActivationFunction; }
    void SetActivationFunction(TActivationFunctionType v) { fParameters.ActivationFunction = v; }
    double Alfa() const { return fParameters.Alfa; }
    void SetAlfa(double v) { fParameters.Alfa = v; }
    double Thresold() const { return fParameters.Thresold; }
    void SetThresold(double v) { fParameters.Thresold = v; }
    double Thresold1() const { return fParameters.Thresold1; }
    void SetThresold1(double v) { fParameters.Thresold1 = v; }
    double Nu() const { return fParameters.Nu; }
    void SetNu(double v) { fParameters.Nu = v; }
    double Mu() const { return fParameters.Mu; }
    void SetMu(double v) { fParameters.Mu = v; }
    double Noise() const { return fParameters.Noise; }
    void SetNoise(double v) { fParameters.Noise = v; }
    double ForceContext() const { return fParameters.ForceContext; }
    void SetForceContext(double v) { fParameters.ForceContext = v; }

  protected:
    explicit TCellParameterHolder(const TCellParameters& Parameters) : fParameters(Parameters) {}

    TCellParameters fParameters;
};

}  // namespace vexa
