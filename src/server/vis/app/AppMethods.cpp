#include "server/vis/app/AppMethods.h"

#include "context/app/AppRefCore.h"
#include "context/app/TargetRefRequests.h"
#include "data/variant/ZbVariant.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZBSubString.h"
#include "server/base/AppClassDescriptors.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjLookups.h"
#include "server/vis/app/AppConfigMethods.h"
#include "server/vis/app/AppGlobalData.h"
#include "server/vis/app/AppMethodParams.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppRemotePanelMethods.h"
#include "server/vis/app/OpenVIFromBuffer.h"
#include "server/vis/app/ProjectLibFileVersion.h"
#include "server/vis/app/VIInfoFromDisk.h"
#include "server/vis/values/SelectorAnswers.h"
#include "server/vis/values/TypeArrayForm.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/AppMethods";

enum class Answer : uint8_t { BadSelector, Handler, Done, NotSupported, NotAvailable };

using AnswerRow = SelectorRow<Answer>;

constexpr AnswerRow kRows[] = {
    {Answer::Done, {2014, 2027, 2039, 2067, 2068, 2076, 2077, 2085, 2086, 2095, 2096, 2101, 2102, 2103, 2131, 2132}},
    {Answer::NotSupported, {2097, 2098, 2099, 2100, 2163, 2164, 2167, 2168, 2169, 2170, 2171, 2172, 2174, 2175, 2176,
                            2177, 2178, 2185, 2190, 2191}},
    {Answer::NotAvailable,
     {2005, 2006, 2007, 2008, 2009, 2011, 2015, 2016, 2017, 2020, 2024, 2025, 2026, 2029, 2031, 2033, 2035, 2036,
      2037, 2042, 2043, 2045, 2047, 2048, 2049, 2051, 2052, 2057, 2058, 2059, 2060, 2061, 2062, 2064, 2065, 2071,
      2072, 2073, 2074, 2075, 2087, 2088, 2089, 2090, 2105, 2114, 2115, 2116, 2117, 2118, 2121, 2123, 2124, 2126,
      2128, 2129, 2130, 2133, 2134, 2135, 2136, 2137, 2145, 2146, 2149, 2150, 2151, 2152, 2157, 2162, 2179, 2181,
      2188, 2189, 2192}},
    {Answer::Handler,
     {2018, 2019, 2022, 2028, 2030, 2034, 2038, 2040, 2041, 2044, 2046, 2050, 2053, 2054, 2056, 2066, 2069, 2070,
      2078, 2083, 2091, 2092, 2107, 2108, 2109, 2110, 2111, 2112, 2113, 2127, 2138, 2139, 2140, 2141, 2142, 2143,
      2144, 2147, 2148, 2156, 2158, 2180, 2182, 2183, 2184, 2186, 2187}},
};

constexpr auto kAnswers = BuildSelectorAnswers<kAppMethCount>(kRows, kAppMethBase, Answer::BadSelector);

using Params = AppMethodParams;

bool InClassIdRange(int32_t id) {
    return (id >= 1 && id <= 123) || (id >= 16384 && id <= 16505);
}

MgErr GetClassNameFromID(Params const& p) {
    int32_t const* const id = p.As<int32_t>(1);
    if (!id || !InClassIdRange(*id))
        return mgArgErr;
    int32_t const row = ClassIDToObjTableIdx(*id);
    if (row < 0)
        return mgArgErr;
    unsigned char name[256] = {};
    GetObjClassPName(name, row);
    if (!p[0])
        return mgNoErr;
    return LStrHandleSetFromBuf(p.As<LStrHandle>(0), name + 1, name[0]);
}

LStrHandle NameParam(Params const& p, int32_t i) {
    LStrHandle const* const name = p.As<LStrHandle>(i);
    return name ? *name : nullptr;
}

MgErr GlobalDataSetMethod(Params const& p) {
    if (!p[1] || !p[2])
        return mgArgErr;
    return GlobalDataSet(NameParam(p, 1), *p.As<ZbVariant*>(2));
}

MgErr GlobalDataGetMethod(Params const& p) {
    if (!p[1])
        return mgArgErr;
    bool found = false;
    MgErr const err = GlobalDataGet(NameParam(p, 1), p.As<ZbVariant*>(2), &found);
    if (uint8_t* const out = p.As<uint8_t>(0))
        *out = found ? 1 : 0;
    return err;
}

MgErr GlobalDataFreeMethod(Params const& p) {
    if (!p[1])
        return mgArgErr;
    return GlobalDataFree(NameParam(p, 1));
}

MgErr UpdateLaunchMessage(Params const& p) {
    LStrHandle const text = NameParam(p, 1);
    if (!text || !*text || (*text)->cnt == 0)
        return mgArgErr;
    return mgNoErr;  // the launch window has no message here
}

Path_t** PathParam(Params const& p, int32_t i) {
    Path_t** const* const path = p.As<Path_t**>(i);
    return path ? *path : nullptr;
}

MgErr VIInfo(int32_t selector, Params const& p) {
    if (selector != 2041 && !p[2])
        return mgNoErr;
    return GetVIInfoFromDisk(PathParam(p, 1), selector, selector == 2041 ? p[0] : nullptr, p[2]);
}

MgErr VIFileIdentity(int32_t selector, Params const& p) {
    uint8_t const* const instance = p.As<uint8_t>(2);
    return GetVIFileIdentity(PathParam(p, 1), selector, instance && *instance, p[0]);
}

MgErr CompareTypes(Params const& p) {
    int32_t* const result = p.As<int32_t>(0);
    if (!result)
        return mgNoErr;
    UHandle const* const a = p.As<UHandle>(1);
    UHandle const* const b = p.As<UHandle>(2);
    int16_t const* const options = p.As<int16_t>(3);
    return CompareArrayFormTypes(a ? *a : nullptr, b ? *b : nullptr, options ? *options : 0, result);
}

MgErr LibFileVersion(AppRefCore* app, Params const& p) {
    Path_t** const path = PathParam(p, 1);
    if (!path)
        return mgArgErr;
    return ReadProjectLibFileVersion(path, app ? app->GetContext() : nullptr, p.As<LStrHandle>(0), p.As<uint32_t>(2));
}

MgErr OpenFromBuffer(AppRefCore* app, Params const& p, PropMethOptions const& options, Connection const* conn) {
    int32_t const* const loadState = p.As<int32_t>(4);
    return OpenVIFromBuffer(app, NameParam(p, 2), PathParam(p, 3), loadState ? *loadState : 0, options, conn,
                            p.As<uint32_t>(1));
}

MgErr RunHandler(AppRefCore* app, int32_t selector, Params const& p, PropMethOptions const& options,
                 Connection const* conn) {
    switch (selector) {
        case 2038: return OpenFromBuffer(app, p, options, conn);
        case 2028: return CompareTypes(p);
        case 2040: return AppExchangePingSettings(p);
        case 2030: case 2034: case 2050: return AppRemotePanelMethod(selector, p);
        case 2083: case 2108: case 2109: case 2110: return AppConfigMethod(app, selector, p, options);
        case 2041: case 2053: case 2054: case 2107: case 2143: case 2144: case 2182: return VIInfo(selector, p);
        case 2183: case 2184: return VIFileIdentity(selector, p);
        case 2111: return GlobalDataSetMethod(p);
        case 2112: return GlobalDataGetMethod(p);
        case 2113: return GlobalDataFreeMethod(p);
        case 2156: return GetClassNameFromID(p);
        case 2158: return LibFileVersion(app, p);
        case 2186: return UpdateLaunchMessage(p);
        default: return mgNotSupported;  // served by a subsystem not built here yet
    }
}

}  // namespace

MgErr AppDoMethodImplementation(AppRefCore* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                                PropMethOptions const& options, unsigned char*, MethAsyncRef**, Connection const* conn) {
    Answer const a = selector < kAppMethBase || selector >= kAppMethBase + kAppMethCount
                         ? Answer::BadSelector
                         : kAnswers[selector - kAppMethBase];
    switch (a) {
        case Answer::BadSelector:
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "AppDoMethod: bad selector: " << static_cast<long>(selector);
            return kAppMethBadSelectorErr;
        case Answer::Done: return mgNoErr;
        case Answer::NotSupported: return mgNotSupported;
        case Answer::NotAvailable: return kAppPropNotAvailableErr;
        case Answer::Handler: break;
    }
    return RunHandler(app, selector, Params(n, params), options, conn);
}
