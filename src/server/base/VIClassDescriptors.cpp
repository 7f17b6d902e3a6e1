/*
 * Builds the two descriptor tables of the VI class from short selector lists. BuildProps and
 * BuildMeths start from defaults and lay the lists over them in a fixed order, because later
 * passes add to, clear or replace what earlier ones set. In both exported arrays the index is the
 * selector less its base.
 */
#include "server/base/VIClassDescriptors.h"

#include <initializer_list>

namespace {

enum : int32_t {
    kTVoid = 0,
    kTUInt8 = 5,
    kTInt32 = 3,
    kTUInt32 = 7,
    kTString = 15,
    kTBool = 16,
    kTStrArray = 25,
    kTByteArray = 28,
    kTPath = 31,
    kTTypeArray = 44,
    kTConPaneData = 112,
    kTAppRef = 73,
    kTPathArray = 103,
    kTVariant = 279
};

struct TypeRow {
    int32_t type;
    std::initializer_list<int32_t> selectors;
};

// Types of the properties; those answering 1043 whose value has no form on
// this target keep the void type.
constexpr TypeRow kPropTypes[] = {
    {kTBool, {505, 506, 507, 508, 509, 510, 511, 513, 514, 515, 516, 517, 518, 520, 521, 522, 523, 524, 525,
              534, 535, 550, 551, 555, 558, 561, 575, 577, 581, 582, 583, 584, 597, 600, 611, 612, 618, 619,
              620, 621, 628, 631, 632, 633, 634, 635, 643, 644, 646, 647}},
    {kTString, {500, 502, 532, 553, 576, 599, 617, 645}},
    {kTPath, {501, 533, 549}},
    {kTInt32, {504, 526, 557, 559, 562, 598, 613, 614, 615, 625, 639, 642}},
    {kTUInt32, {537, 538, 540, 541, 542, 543, 546, 547, 554}},
    {kTStrArray, {544, 545}},
    {kTPathArray, {640, 641}},
    {kTByteArray, {569}},
    {kTConPaneData, {565}},
    {kTUInt8, {627}},
    {kTAppRef, {623}},
    {kTVariant, {637}},
};

// A hole differs from a property of void type: 503 is in no type row and not in this list, so it
// keeps type index 0, while 519 gets -1, for which GetPropTD gives the null type.
constexpr int32_t kPropHoles[] = {519, 591, 602, 603, 604, 605, 606, 607, 609, 624, 636};

// Sets that change what the VI saves: they need an editing reservation.
constexpr std::initializer_list<int32_t> kEditingSets = {
    505, 506, 507, 508, 513, 514, 515, 516, 517, 520, 522, 523, 532, 533, 549, 550,
    551, 553, 561, 575, 581, 583, 584, 627, 628};

// Properties with a set handler.
constexpr std::initializer_list<int32_t> kWritable = {
    504, 505, 506, 507, 508, 509, 513, 514, 515, 516, 517, 520, 522, 523, 532, 533, 549, 550, 551, 553,
    558, 561, 575, 581, 582, 583, 584, 597, 600, 611, 612, 613, 621, 627, 628, 635, 643, 644, 647};

// Traced for 505, slot 5: it starts void with the run-unreserved flag, becomes type 16, gets
// access 1, then loses the flag as an editing set. 509 goes the same way but keeps the flag.
constexpr std::array<ZBPropInfo, kVIPropCount> BuildProps() {
    std::array<ZBPropInfo, kVIPropCount> a{};
    for (ZBPropInfo& p : a) {
        p.typeIndex = kTVoid;
        p.flagsLo = kZBDescRunsUnreserved;
    }
    for (TypeRow const& row : kPropTypes)
        for (int32_t s : row.selectors)
            a[s - kVIPropBase].typeIndex = row.type;
    for (int32_t s : kWritable)
        a[s - kVIPropBase].access = 1;
    for (int32_t s : kEditingSets)
        a[s - kVIPropBase].flagsLo &= ~kZBDescRunsUnreserved;
    // Must come last: the whole record is replaced, so nothing from the earlier passes survives in
    // a hole.
    for (int32_t s : kPropHoles)
        a[s - kVIPropBase] = ZBPropInfo{-1, 0, 0, 0, 0, 0};
    return a;
}

// Methods that work at run time; the rest edit, save or print the VI.
constexpr std::initializer_list<int32_t> kRunTimeMethods = {
    1003, 1004, 1009, 1010, 1012, 1016, 1020, 1021, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039,
    1041, 1042, 1050, 1051, 1052, 1053, 1057, 1059, 1062, 1063, 1068, 1072, 1073, 1076, 1077, 1083, 1084};

// Entry 0 of each parameter array is the return value and is counted, so this array has three
// entries for two arguments. The descriptors keep pointers to these arrays, which therefore need
// static storage.
constexpr ZBMethParmInfo kRunParams[] = {{kTVoid, 0}, {kTBool, 1}, {kTBool, 1}};
constexpr ZBMethParmInfo kSetCtrlValParams[] = {{kTVoid, 0}, {kTString, 1}, {kTTypeArray, 1}, {kTString, 1}};
constexpr ZBMethParmInfo kGetCtrlValParams[] = {{kTString, 2}, {kTString, 1}, {kTTypeArray, 2}};
constexpr ZBMethParmInfo kSetCtrlVariantParams[] = {{kTVoid, 0}, {kTString, 1}, {kTVariant, 1}};
constexpr ZBMethParmInfo kGetCtrlVariantParams[] = {{kTVariant, 2}, {kTString, 1}};

struct MethRow {
    int32_t selector;
    uint32_t flags;
    ZBMethParmInfo const* params;
    uint32_t count;
    uint32_t optional;
};

template <std::size_t N>
constexpr MethRow Row(int32_t selector, uint32_t flags, ZBMethParmInfo const (&p)[N], uint32_t optional) {
    return {selector, flags, p, N, optional};
}

constexpr MethRow kMethRows[] = {
    // completes later through its pending reference: posted, at the root loop
    Row(1003, kZBDescRootLoop | kZBDescAlwaysPost, kRunParams, 2),
    Row(1009, 0, kSetCtrlValParams, 0),
    Row(1010, 0, kGetCtrlValParams, 1),
    Row(1051, 0, kSetCtrlVariantParams, 0),
    Row(1052, 0, kGetCtrlVariantParams, 0),
};

constexpr std::array<ZBMethInfo, kVIMethCount> BuildMeths() {
    std::array<ZBMethInfo, kVIMethCount> a{};
    for (int32_t s : kRunTimeMethods)
        a[s - kVIMethBase].flagsLo = kZBDescRunsUnreserved;
    // Flags are added with OR after the assignment above, so 1003 keeps the run-unreserved flag
    // beside its own two. A method without a row keeps a parameter count of 0.
    for (MethRow const& r : kMethRows) {
        ZBMethInfo& m = a[r.selector - kVIMethBase];
        m.flagsLo |= r.flags;
        m.params = r.params;
        m.paramCount = r.count;
        m.optionalCount = r.optional;
    }
    return a;
}

}  // namespace

// The header's extern declarations give these arrays external linkage, which a const at namespace
// scope would otherwise lack.
std::array<ZBPropInfo, kVIPropCount> const gVIPropInfo = BuildProps();
std::array<ZBMethInfo, kVIMethCount> const gVIMethInfo = BuildMeths();
