/*
 * Computes its results with the C++ math library and the numeric helpers, reshaping formulas that
 * would lose digits and returning the engine's NaN outside the domain of acosh and atanh.
 */
#include "manager/numeric/MathSupport.h"

#include <cmath>

#include "manager/numeric/FloatClassify.h"
#include "manager/numeric/NumRounding.h"

namespace zb::mathsupport {

int32_t isnan(double x) {
    return numeric::ClassifyFloat(x) == kFloatNaN ? 1 : 0;
}

int32_t isinf(double x) {
    constexpr double kInf = HUGE_VAL;
    return (x == kInf || -x == kInf) ? 1 : 0;
}

double rint(double x) {
    return numeric::RoundHalfEven(x);
}

double rintl(double x) {
    return rint(x);
}

double log1p(double x) {
    double const y = 1 + x;
    // An x too small to change 1, such as 1e-20, is its own logarithm to double precision; it must
    // leave here, as y - 1 below would be 0.
    if (y == 1) {
        return x;
    }
    if (std::fabs(x) > 0.75) {
        return std::log(y);
    }
    // Dividing by the rounded (1 + x) - 1 cancels the error of forming y.
    return x * std::log(y) / (y - 1);
}

double acosh(double x) {
    if (x < 1) {
        return numeric::kDoubleNaN;
    }
    // fma rounds x*x - 1 only once, which keeps digits when x is near 1.
    return std::log(x + std::pow(std::fma(x, x, -1.0), 0.5));
}

double asinh(double x) {
    // Odd symmetry: x + sqrt(x*x + 1) cancels for negative x.
    if (x < 0) {
        return -asinh(-x);
    }
    return std::log(x + std::pow(std::fma(x, x, 1.0), 0.5));
}

double atanh(double x) {
    // The end points count as outside, so atanh(1) is NaN and not infinity.
    if (x >= 1 || x <= -1) {
        return numeric::kDoubleNaN;
    }
    return 0.5 * std::log((1 + x) / (1 - x));
}

void sincos(double x, double* s, double* c) {
    if (s != nullptr) {
        *s = std::sin(x);
    }
    if (c != nullptr) {
        *c = std::cos(x);
    }
}

}  // namespace zb::mathsupport
