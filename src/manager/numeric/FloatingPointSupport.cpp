/*
 * Defines the special floating-point values from their bit patterns and converts polar pairs to
 * rectangular form in place.
 */
#include "manager/numeric/FloatingPointSupport.h"

#include <bit>
#include <cmath>

#include "manager/numeric/FloatClassify.h"

extern "C" {

// The header's extern declarations give these constants external linkage; a constexpr object
// without one would be local to this file.
constexpr float SInfinity = std::bit_cast<float>(uint32_t(0x7F800000));
constexpr float SNegInfinity = std::bit_cast<float>(uint32_t(0xFF800000));
constexpr double DInfinity = std::bit_cast<double>(uint64_t(0x7FF0000000000000));
constexpr double DNegInfinity = std::bit_cast<double>(uint64_t(0xFFF0000000000000));
constexpr double EInfinity = DInfinity;
constexpr double ENegInfinity = DNegInfinity;
constexpr double ENaN = zb::numeric::kDoubleNaN;
constexpr double DNaN = ENaN;

MgErr InitFloatingPointConstants(void) { return mgNoErr; }

MgErr UnInitFloatingPointConstants(void) { return mgNoErr; }

void PolarToRect(double* magnitude, double* angle) {
    // Both inputs are copied first, because the results overwrite them.
    double const r = *magnitude;
    double const theta = *angle;
    *magnitude = r * std::cos(theta);
    *angle = r * std::sin(theta);
}

int32_t PolarToRectInfSafe(double* magnitude, double* angle) {
    double const r = *magnitude;
    double const s = std::sin(*angle);
    double const c = std::cos(*angle);
    bool const inf = std::isinf(r);
    if (inf) {
        if (c == 0) {
            *magnitude = 0;
            *angle = s >= 0 ? r : -r;
            return 1;
        }
        // Infinity times a zero sine would be NaN, so this case returns before the products:
        // magnitude infinity with angle 0 stays (infinity, 0).
        if (s == 0) {
            // c > 0 keeps both values: real r, imaginary the zero angle.
            if (c < 0) {
                *magnitude = -r;
                *angle = 0;
            }
            return 1;
        }
    }
    *magnitude = r * c;
    *angle = r * s;
    return inf ? 1 : 0;
}

}  // extern "C"
