#include "manager/numeric/RealRT.h"

#include "manager/numeric/RTMembers.h"

using zb::numeric::Pair;
using zb::numeric::Real;
using zb::numeric::StoreOptional;
using zb::numeric::StorePair;
namespace rt = zb::numeric::rt;

#define ZB_ONE(M, P, Fam) \
    void RTf##Fam##M(Real<P> const* x, Real<P>* r) { *r = rt::Fam<P>(*x); }
#define ZB_TWO(M, P, Fam) \
    void RTf##Fam##M(Real<P> const* a, Real<P> const* b, Real<P>* r) { *r = rt::Fam<P>(*a, *b); }
#define ZB_ARITHMETIC(M, P, Fam, Op) \
    void RTf##Fam##M(Real<P> const* a, Real<P> const* b, Real<P>* r) { *r = *a Op *b; }
#define ZB_ONE_TWO(M, P, Fam) \
    void RTf##Fam##M(Real<P> const* x, Real<P>* r1, Real<P>* r2) { \
        StorePair(rt::Fam<P>(*x), r1, r2); \
    }
#define ZB_ZERO_TEST(M, P, Fam, Op) \
    int32_t RTf##Fam##M(Real<P> const* x) { return *x Op 0 ? 1 : 0; }
#define ZB_COMPARE(M, P, Fam, Op) \
    int32_t RTf##Fam##M(Real<P> const* a, Real<P> const* b) { return *a Op *b ? 1 : 0; }
#define ZB_IS_NAN(M, P, Fam) \
    int32_t RTf##Fam##M(Real<P> const* x) { return rt::IsNan<P>(*x); }
#define ZB_SCALE(M, P, Fam) \
    void RTf##Fam##M(Real<P> const* a, int32_t const* n, Real<P>* r) { *r = rt::iScale<P>(*a, *n); }
#define ZB_MOD(M, P, Fam) \
    void RTf##Fam##M(Real<P> const* a, Real<P> const* b, Real<P>* r) { \
        StoreOptional(r, rt::Mod<P>(*a, *b)); \
    }
#define ZB_REM(M, P, Fam) \
    void RTf##Fam##M(Real<P> const* a, Real<P> const* b, Real<P>* r) { *r = rt::QRem<P>(*a, *b).second; }
// The remainder is stored before the quotient.
#define ZB_QREM(M, P, Fam) \
    void RTf##Fam##M(Real<P> const* a, Real<P> const* b, Real<P>* q, Real<P>* r) { \
        Pair<Real<P>> const p = rt::QRem<P>(*a, *b); \
        StoreOptional(r, p.second); \
        StoreOptional(q, p.first); \
    }
#define ZB_MAX_MIN(M, P, Fam) \
    void RTf##Fam##M(Real<P> const* a, Real<P> const* b, Real<P>* larger, Real<P>* smaller) { \
        StorePair(rt::MaxMin<P>(*a, *b), larger, smaller); \
    }

extern "C" {

ZB_RT_MEMBERS(ZB_ONE, Abs)
ZB_RT_MEMBERS(ZB_ONE, Round)
ZB_RT_MEMBERS(ZB_ONE, Neg)
ZB_RT_MEMBERS(ZB_ONE, Sqrt)
ZB_RT_MEMBERS(ZB_ONE, Logn)
ZB_RT_MEMBERS(ZB_ONE, Log10)
ZB_RT_MEMBERS(ZB_ONE, Log2)
ZB_RT_MEMBERS(ZB_ONE, Lognp1)
ZB_RT_MEMBERS(ZB_ONE, Exp)
ZB_RT_MEMBERS(ZB_ONE, Expm1)
ZB_RT_MEMBERS(ZB_ONE, Pow10)
ZB_RT_MEMBERS(ZB_ONE, Pow2)
ZB_RT_MEMBERS(ZB_ONE, Recip)
ZB_RT_MEMBERS(ZB_ONE, Ceil)
ZB_RT_MEMBERS(ZB_ONE, Floor)
ZB_RT_MEMBERS(ZB_ONE, Inc)
ZB_RT_MEMBERS(ZB_ONE, Dec)
ZB_RT_MEMBERS(ZB_ONE, Sign)
ZB_RT_MEMBERS(ZB_ONE, Sin)
ZB_RT_MEMBERS(ZB_ONE, Cos)
ZB_RT_MEMBERS(ZB_ONE, Tan)
ZB_RT_MEMBERS(ZB_ONE, Sec)
ZB_RT_MEMBERS(ZB_ONE, Csc)
ZB_RT_MEMBERS(ZB_ONE, Cot)
ZB_RT_MEMBERS(ZB_ONE, Asin)
ZB_RT_MEMBERS(ZB_ONE, Acos)
ZB_RT_MEMBERS(ZB_ONE, Atan)
ZB_RT_MEMBERS(ZB_ONE, Sinh)
ZB_RT_MEMBERS(ZB_ONE, Cosh)
ZB_RT_MEMBERS(ZB_ONE, Tanh)
ZB_RT_MEMBERS(ZB_ONE, Asinh)
ZB_RT_MEMBERS(ZB_ONE, Acosh)
ZB_RT_MEMBERS(ZB_ONE, Atanh)
ZB_RT_MEMBERS(ZB_ONE, Sinc)
ZB_RT_MEMBERS(ZB_ONE_TWO, GetMantExp)
ZB_RT_MEMBERS(ZB_ONE_TWO, SinCos)

ZB_RT_MEMBERS(ZB_ARITHMETIC, Add, +)
ZB_RT_MEMBERS(ZB_ARITHMETIC, Sub, -)
ZB_RT_MEMBERS(ZB_ARITHMETIC, Mul, *)
ZB_RT_MEMBERS(ZB_ARITHMETIC, Div, /)
ZB_RT_MEMBERS(ZB_TWO, Logx)
ZB_RT_MEMBERS(ZB_TWO, Powx)
ZB_RT_MEMBERS(ZB_TWO, Atan2)

ZB_RT_MEMBERS(ZB_SCALE, iScale)
ZB_RT_MEMBERS(ZB_MOD, Mod)
ZB_RT_MEMBERS(ZB_REM, Rem)
ZB_RT_MEMBERS(ZB_QREM, QRem)
ZB_RT_MEMBERS(ZB_MAX_MIN, MaxMin)

ZB_RT_MEMBERS(ZB_IS_NAN, IsNan)
ZB_RT_MEMBERS(ZB_ZERO_TEST, EQ0, ==)
ZB_RT_MEMBERS(ZB_ZERO_TEST, NE0, !=)
ZB_RT_MEMBERS(ZB_ZERO_TEST, GE0, >=)
ZB_RT_MEMBERS(ZB_ZERO_TEST, LE0, <=)
ZB_RT_MEMBERS(ZB_ZERO_TEST, GT0, >)
ZB_RT_MEMBERS(ZB_ZERO_TEST, LT0, <)
ZB_RT_MEMBERS(ZB_COMPARE, EQ, ==)
ZB_RT_MEMBERS(ZB_COMPARE, NE, !=)
ZB_RT_MEMBERS(ZB_COMPARE, GE, >=)
ZB_RT_MEMBERS(ZB_COMPARE, LE, <=)
ZB_RT_MEMBERS(ZB_COMPARE, GT, >)
ZB_RT_MEMBERS(ZB_COMPARE, LT, <)

int64_t RTQRemiQ(int64_t const* a, int64_t const* b, int64_t* q, int64_t* r) {
    int64_t const dividend = *a;
    int64_t const divisor = *b;
    int64_t quotient = 0;
    int64_t remainder = dividend;
    if (divisor == -1) {
        // Also the one overflowing division: -2^63 / -1 gives -2^63.
        quotient = static_cast<int64_t>(0 - static_cast<uint64_t>(dividend));
        remainder = 0;
    } else if (divisor != 0) {
        quotient = dividend / divisor;
        remainder = dividend % divisor;
        if (remainder != 0 && ((remainder < 0) != (divisor < 0))) {
            --quotient;
            remainder += divisor;
        }
    }
    StoreOptional(q, quotient);
    StoreOptional(r, remainder);
    return quotient;
}

uint64_t RTQRemuQ(uint64_t const* a, uint64_t const* b, uint64_t* q, uint64_t* r) {
    uint64_t const dividend = *a;
    uint64_t const divisor = *b;
    uint64_t const quotient = divisor == 0 ? 0 : dividend / divisor;
    uint64_t const remainder = divisor == 0 ? dividend : dividend % divisor;
    StoreOptional(r, remainder);
    if (q == nullptr) {
        return 0;
    }
    *q = quotient;
    return quotient;
}

}  // extern "C"
