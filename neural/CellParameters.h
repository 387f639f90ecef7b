// The seven parameters that a network, a subnet, a layer and a cell each carry (a network and a
// layer as the defaults of their cells, a subnet as what it can push to its members), taken and
// given all at once, in the order both file forms keep them.
#pragma once

#include <array>

namespace vexa {

using TParameterValues = std::array<double, 7>;

// Their names as fields.
inline constexpr std::array<const char*, 7> kParameterNames = {
    "Alfa", "Thresold", "Thresold1", "Nu", "Mu", "Noise", "ForceContext"};

template <class T>
TParameterValues ParameterValues(const T& x) {
    return {x.Alfa(), x.Thresold(), x.Thresold1(), x.Nu(), x.Mu(), x.Noise(), x.ForceContext()};
}

template <class T>
void SetParameterValues(T& x, const TParameterValues& v) {
    x.SetAlfa(v[0]);
    x.SetThresold(v[1]);
    x.SetThresold1(v[2]);
    x.SetNu(v[3]);
    x.SetMu(v[4]);
    x.SetNoise(v[5]);
    x.SetForceContext(v[6]);
}

}  // namespace vexa
