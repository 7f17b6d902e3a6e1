// Floating-point functions with the engine's own rounding and domain rules.
// isnan, rint and rintl also serve compiled code through the callback table.
// Their names are those of the C library, hence the namespace.
#pragma once

#include <cstdint>

namespace zb::mathsupport {

// 1 for a NaN of either sign, else 0.
int32_t isnan(double x);
// 1 for plus or minus infinity, else 0.
int32_t isinf(double x);
// x rounded to an integral value, halves to even; infinities and NaN pass.
double rint(double x);
// The extended member of rint; extended values are doubles here.
double rintl(double x);
// log(1 + x), accurate near 0.
double log1p(double x);
// Inverse hyperbolic functions; outside their domain the engine's NaN.
double acosh(double x);
double asinh(double x);
double atanh(double x);
// Stores sin(x) and cos(x) where the addresses are not null.
void sincos(double x, double* s, double* c);

}  // namespace zb::mathsupport
