#include "manager/numeric/MathSupport.h"

#include <cmath>

#include "manager/numeric/FloatClassify.h"

namespace zb::mathsupport {

int32_t isnan(double x) {
    return numeric::ClassifyFloat(x) == kFloatNaN ? 1 : 0;
}

int32_t isinf(double x) {
    constexpr double kInf = HUGE_VAL;
    return (x == kInf || -x == kInf) ? 1 : 0;
}

double rint(double x) {
    if (isinf(x)) {
        return x;
    }
    double const f = std::floor(x);
    double const d = x - f;
    if (d > 0.5) {
        return f + 1;
    }
    if (d == 0.5) {
        return std::fmod(f, 2.0) == 0 ? f : f + 1;
    }
    return f;
}

double rintl(double x) {
    return rint(x);
}

double log1p(double x) {
    double const y = 1 + x;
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
