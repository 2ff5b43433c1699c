#pragma once

// The transcendental functions of everything whose results must agree between
// machines: the simulation, the bot brain, the stub simulation and the views'
// prediction. The C library picks its own code for these by CPU feature (and
// the web build's differs again), so a seeded replay would not hash the same
// everywhere. These are plain double arithmetic: the same operations, hence
// the same bits, on every IEEE 754 machine (built with -ffp-contract=off, as
// every target here is). Each is within about 1 ulp of the exact value.
//
// sqrt, floor, ceil, round, trunc and fmod are exact in IEEE arithmetic and
// stay std::.

namespace zibble::dmath {

double sin(double x);
double cos(double x);
// Both of one angle, with one argument reduction; the same bits as sin and cos.
void sincos(double x, double& s, double& c);
// The angle of (x, y) in [-pi, pi], with the C library's zeros, quadrants and
// infinities.
double atan2(double y, double x);
double exp(double x);
// x to the power y, with the C library's special cases.
double pow(double x, double y);

}  // namespace zibble::dmath
