// Tests of version words of older data, each true for one or more inclusive
// ranges, compared unsigned; the IsPreviousVersion forms test this thread's
// previous version (PreviousVersion.h).
#pragma once

#include <cstdint>

#include "data/mutation/TypeMutation.h"

// X(suffix, lo1, hi1, lo2, hi2, lo3, hi3, previous form): ranges with lo > hi are empty.
#define ZB_VERSION_PREDICATES(X)                                                                      \
    X(AtMost4502003, 0, 0x04502003, 1, 0, 1, 0, 1)                                                    \
    X(AtMost4502004, 0, 0x04502004, 1, 0, 1, 0, 1)                                                    \
    X(AtMost4502007, 0, 0x04502007, 1, 0, 1, 0, 1)                                                    \
    X(AtMost5106015OrEarly60, 0, 0x05106015, 0x06002001, 0x06002021, 1, 0, 1)                         \
    X(AtMost6001fff, 0, 0x06001FFF, 1, 0, 1, 0, 1)                                                    \
    X(AtMost6002054, 0, 0x06002054, 1, 0, 1, 0, 1)                                                    \
    X(AtMost6002068, 0, 0x06002068, 1, 0, 1, 0, 1)                                                    \
    X(AtMost6004022, 0, 0x06004022, 1, 0, 1, 0, 1)                                                    \
    X(AtMost6006011, 0, 0x06006011, 1, 0, 1, 0, 1)                                                    \
    X(AtMost6102000, 0, 0x06102000, 1, 0, 1, 0, 1)                                                    \
    X(AtMost6102024, 0, 0x06102024, 1, 0, 1, 0, 1)                                                    \
    X(AtMost6502041, 0, 0x06502041, 1, 0, 1, 0, 1)                                                    \
    X(AtMost7001fff, 0, 0x07001FFF, 1, 0, 1, 0, 1)                                                    \
    X(AtMost7004043OrEarly71Or80, 0, 0x07004043, 0x07002000, 0x07002012, 0x08002014, 0x08002028, 1)   \
    X(AtMost7006053OrEarly71Or80, 0, 0x07006053, 0x07002000, 0x07002012, 0x08002014, 0x08002046, 1)   \
    X(AtMost8002034, 0, 0x08002034, 1, 0, 1, 0, 1)                                                    \
    X(AtMost8002081, 0, 0x08002081, 1, 0, 1, 0, 1)                                                    \
    X(In8002082To8002123, 0x08002082, 0x08002123, 1, 0, 1, 0, 1)                                      \
    X(AtMost8002087, 0, 0x08002087, 1, 0, 1, 0, 1)                                                    \
    X(AtMost8002088, 0, 0x08002088, 1, 0, 1, 0, 1)                                                    \
    X(AtMost8002126, 0, 0x08002126, 1, 0, 1, 0, 1)                                                    \
    X(AtMost8002128, 0, 0x08002128, 1, 0, 1, 0, 1)                                                    \
    X(AtMost8002155, 0, 0x08002155, 1, 0, 1, 0, 1)                                                    \
    X(AtMost8002161, 0, 0x08002161, 1, 0, 1, 0, 1)                                                    \
    X(AtMost8002170, 0, 0x08002170, 1, 0, 1, 0, 1)                                                    \
    X(AtMost8006021, 0, 0x08006021, 1, 0, 1, 0, 0)

struct VersionRange {
    uint32_t lo;
    uint32_t hi;
};

struct VersionPredicate {
    char const* name;
    VersionRange ranges[3];
    bool hasPreviousForm;
};

// Every predicate, in the order above.
inline constexpr VersionPredicate kVersionPredicates[] = {
#define ZB_VERSION_PREDICATE_ROW(suffix, lo1, hi1, lo2, hi2, lo3, hi3, prev) \
    {#suffix, {{lo1, hi1}, {lo2, hi2}, {lo3, hi3}}, prev != 0},
    ZB_VERSION_PREDICATES(ZB_VERSION_PREDICATE_ROW)
#undef ZB_VERSION_PREDICATE_ROW
};

constexpr bool IsVersionIn(VersionPredicate const& p, uint32_t version) {
    for (VersionRange const& r : p.ranges)
        if (version >= r.lo && version <= r.hi)
            return true;
    return false;
}


enum class VersionPredicateId : int {
#define ZB_VERSION_PREDICATE_ID(suffix, ...) suffix,
    ZB_VERSION_PREDICATES(ZB_VERSION_PREDICATE_ID)
#undef ZB_VERSION_PREDICATE_ID
};

#define ZB_VERSION_PREVIOUS_FORM_0(suffix)
#define ZB_VERSION_PREVIOUS_FORM_1(suffix) \
    inline bool IsPreviousVersion##suffix() { return IsVersion##suffix(GetPreviousVersion()); }
#define ZB_VERSION_PREDICATE_FN(suffix, lo1, hi1, lo2, hi2, lo3, hi3, prev)                   \
    inline bool IsVersion##suffix(int32_t version) {                                          \
        return IsVersionIn(kVersionPredicates[static_cast<int>(VersionPredicateId::suffix)],  \
                           static_cast<uint32_t>(version));                                   \
    }                                                                                         \
    ZB_VERSION_PREVIOUS_FORM_##prev(suffix)
ZB_VERSION_PREDICATES(ZB_VERSION_PREDICATE_FN)
#undef ZB_VERSION_PREDICATE_FN
#undef ZB_VERSION_PREVIOUS_FORM_0
#undef ZB_VERSION_PREVIOUS_FORM_1
