// The arithmetic behind the colours of the brain picture: activation to colour through a
// logistic curve whose gain is the map's ColorGrad, and the ticks and labels of the colour scale.
#pragma once

#include <string>

#include "brain/Canvas.h"

namespace vexa {

// 1 / (1 + exp(-x)), computed so that exp never overflows whatever the size of x.
double Logistic(double x);

// Where an activation sits on the colour scale, 0 .. 1: 1 from 1000 up, 0 from -1000 down and
// for NaN, the logistic of activation x gain in between.
double ActivationShade(double activation, double gain);

// The colour a voxel with this activation is painted in: cyan at shade 0, red at shade 1.
TColor ActivationColor(double activation, double gain);

// The activation the outer ticks of the scale stand for: the first n in 1 .. 1000 whose shade
// exceeds 0.96, or 1001 when no n does.
int ScaleRange(double gain);

// A tick label: rounded to 3 significant digits and written with one decimal, or as d.ddE+x
// when it has more than 3 integer digits.
std::string ScaleLabel(double value, char separator);

}  // namespace vexa
