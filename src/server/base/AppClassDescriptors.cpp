#include "server/base/AppClassDescriptors.h"

#include <array>
#include <initializer_list>

#include "manager/config/ConfigAccess.h"

namespace {

// Built-in type indices of the property and parameter values.
enum : int32_t {
    kTVoid = 0,
    kTInt16 = 2,
    kTInt32 = 3,
    kTUInt16 = 6,
    kTString = 15,
    kTBool = 16,
    kTStrArray = 25,
    kTPath = 31,
    kTTypeArray = 44,  // a flattened type descriptor as 16-bit integers
    kTAppRef = 73,
    kTPathArray = 103,
    kTVariant = 279
};

constexpr int32_t kRemoteAdminProps[] = {
    26, 27,   // VI server access lists
    39, 40,   // server log switch and path
    47,       // web root
    51,       // web log path
    52, 53,   // web access lists
    88,       // VI search path
    153,      // debug-server access list
};
constexpr int32_t kRemoteAdminMeths[] = {
    2022,        // internal debug commands
    2038,        // a peer-supplied VI under a peer-chosen path
    2040,        // the ping times of every new connection
    2069,        // creates contexts
    2108, 2110,  // write configuration keys
    2147, 2148,  // force a context purge
};

struct TypeRow {
    int32_t type;
    std::initializer_list<int32_t> selectors;
};

// Property types. Selectors answering 1043 or 53 whose value has no form on
// this target keep the void type.
constexpr TypeRow kPropTypes[] = {
    {kTString, {0, 1, 2, 6, 7, 58, 59, 60, 61, 84, 99, 122, 139, 141, 143, 148}},
    {kTInt32, {3, 4, 5, 49, 55, 93, 150}},
    {kTStrArray, {8, 26, 27, 28, 30, 52, 53, 79, 145, 153}},
    {kTPath, {25, 40, 47, 51, 56, 57, 78, 87}},
    {kTBool, {32, 39, 46, 50, 63, 67, 69, 77, 82, 83, 89, 90, 94, 96, 98, 103, 106, 107, 125, 151, 152}},
    {kTUInt16, {48}},
    {kTPathArray, {88}},
    {kTAppRef, {144}},
};

// Holes of the descriptor table.
constexpr int32_t kPropHoles[] = {64, 76, 97, 123, 149};

// Properties with a set: their handler writes them or answers for the set.
constexpr std::initializer_list<int32_t> kWritableProps = {
    1,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  26,  27,  31,  32,
    36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  63,  67,
    72,  73,  74,  77,  78,  82,  83,  88,  91,  93,  96,  98,  100, 102, 106, 107, 108, 109, 110, 111, 112,
    113, 114, 115, 116, 117, 118, 119, 120, 121, 133, 137, 138, 147, 148, 150, 151, 152, 153, 154, 155, 156,
    159};

// Sets that restart or reconfigure a server: only at the root loop level.
constexpr std::initializer_list<int32_t> kRootLoopProps = {32, 46, 48, 50, 93, 148, 151, 152};

constexpr std::array<ZBPropInfo, kAppPropCount> BuildProps() {
    std::array<ZBPropInfo, kAppPropCount> a{};
    for (ZBPropInfo& p : a) {
        p.typeIndex = kTVoid;
        p.flagsLo = kZBDescRunsUnreserved;  // no selector edits a VI
    }
    for (TypeRow const& row : kPropTypes)
        for (int32_t s : row.selectors)
            a[s].typeIndex = row.type;
    for (int32_t s : kWritableProps)
        a[s].access = 1;
    for (int32_t s : kRootLoopProps)
        a[s].flagsLo |= kZBDescRootLoop;
    for (int32_t s : kRemoteAdminProps)
        a[s].flagsLo |= kZBDescNotRemote;
    for (int32_t s : kPropHoles)
        a[s] = ZBPropInfo{-1, 0, 0, 0, 0, 0};
    return a;
}

// Parameter tables (entry 0 the return value; 1 in, 2 out).
constexpr ZBMethParmInfo kGlobalDataSetParams[] = {{kTVoid, 0}, {kTString, 1}, {kTVariant, 1}};
constexpr ZBMethParmInfo kGlobalDataGetParams[] = {{kTBool, 2}, {kTString, 1}, {kTVariant, 2}};
constexpr ZBMethParmInfo kGlobalDataFreeParams[] = {{kTVoid, 0}, {kTString, 1}};
constexpr ZBMethParmInfo kCompareTypesParams[] = {
    {kTInt32, 2}, {kTTypeArray, 1}, {kTTypeArray, 1}, {kTInt16, 1}};
constexpr ZBMethParmInfo kClassNameParams[] = {{kTString, 2}, {kTInt32, 1}};
constexpr ZBMethParmInfo kLaunchMessageParams[] = {{kTVoid, 0}, {kTString, 1}};
constexpr ZBMethParmInfo kLibVersionParams[] = {{kTString, 2}, {kTPath, 1}, {kTInt32, 2}};
constexpr ZBMethParmInfo kOpenContextParams[] = {{kTAppRef, 2}, {kTString, 1}};
constexpr ZBMethParmInfo kAppRefOutParams[] = {{kTAppRef, 2}};
constexpr ZBMethParmInfo kPingSettingsParams[] = {
    {kTVoid, 0}, {kTInt32, 1}, {kTInt32, 2}, {kTInt32, 1}, {kTInt32, 2}};
constexpr ZBMethParmInfo kGetConfigParams[] = {{kTVoid, 0}, {kTString, 1}, {kTString, 2}};
constexpr ZBMethParmInfo kSetConfigParams[] = {{kTVoid, 0}, {kTString, 1}, {kTString, 1}, {kTBool, 1}};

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
    Row(2028, 0, kCompareTypesParams, 3),
    Row(2040, 0, kPingSettingsParams, 4),
    Row(2083, 0, kGetConfigParams, 1),
    Row(2108, 0, kSetConfigParams, 1),
    Row(2109, 0, kGetConfigParams, 1),
    Row(2110, 0, kSetConfigParams, 1),
    // returns application references the server keeps for the client
    Row(2066, kZBDescRetainRefs, kOpenContextParams, 1),
    Row(2078, kZBDescRetainRefs, kAppRefOutParams, 0),
    Row(2111, 0, kGlobalDataSetParams, 0),
    Row(2112, 0, kGlobalDataGetParams, 0),
    Row(2113, 0, kGlobalDataFreeParams, 0),
    Row(2156, 0, kClassNameParams, 0),
    Row(2158, 0, kLibVersionParams, 0),
    Row(2186, 0, kLaunchMessageParams, 0),
};

// Flags of methods without a parameter table here.
struct FlagRow {
    uint32_t flags;
    std::initializer_list<int32_t> selectors;
};
constexpr FlagRow kMethFlags[] = {
    // loads a VI or creates a context: posted, root loop, references kept
    {kZBDescRootLoop | kZBDescAlwaysPost | kZBDescRetainRefs, {2038, 2069}},
    // may purge a context: posted
    {kZBDescAlwaysPost, {2147, 2148}},
};

constexpr std::array<ZBMethInfo, kAppMethCount> BuildMeths() {
    std::array<ZBMethInfo, kAppMethCount> a{};
    for (ZBMethInfo& m : a)
        m.flagsLo = kZBDescRunsUnreserved;
    for (MethRow const& r : kMethRows) {
        ZBMethInfo& m = a[r.selector - kAppMethBase];
        m.flagsLo |= r.flags;
        m.params = r.params;
        m.paramCount = r.count;
        m.optionalCount = r.optional;
    }
    for (FlagRow const& r : kMethFlags)
        for (int32_t s : r.selectors)
            a[s - kAppMethBase].flagsLo |= r.flags;
    for (int32_t s : kRemoteAdminMeths)
        a[s - kAppMethBase].flagsLo |= kZBDescNotRemote;
    return a;
}

}  // namespace

// Constant-initialised; only the remote flag changes at start-up.
std::array<ZBPropInfo, kAppPropCount> gAppPropInfo = BuildProps();
std::array<ZBMethInfo, kAppMethCount> gAppMethInfo = BuildMeths();

std::span<int32_t const> AppRemoteAdminProperties() {
    return kRemoteAdminProps;
}

std::span<int32_t const> AppRemoteAdminMethods() {
    return kRemoteAdminMeths;
}

void SetAppRemoteAdminAllowed(bool allowed) {
    auto const apply = [allowed](uint32_t& f) { f = allowed ? f & ~kZBDescNotRemote : f | kZBDescNotRemote; };
    for (int32_t s : kRemoteAdminProps)
        apply(gAppPropInfo[s].flagsLo);
    for (int32_t s : kRemoteAdminMeths)
        apply(gAppMethInfo[s - kAppMethBase].flagsLo);
}

void ApplyAppRemoteAdminSetting() {
    SetAppRemoteAdminAllowed(CfgGetBool("server.app.remoteAdminAllowed", false));
}
