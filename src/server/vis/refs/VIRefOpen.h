// Opening VI references on the local application: by qualified name, by
// path (loading the VI when needed), on a VI the caller holds, and a VI's
// own this-VI reference. All end in GetVIRefCommon, which makes the record
// and reserves it for calls when asked.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "editor/appres/VIServerTexts.h"
#include "manager/report/MgErr.h"

class CPStrList;
class GetVIAsyncRef;
class TDR;
class ThisApp;
class ZBContext;
class VirtualInstrument;
struct LStr;
struct Path_t;
struct VIRef;

// Open options.
enum : uint32_t {
    kOpenNoRecompileLoad = 0x0001,
    kOpenTemplatesAllowed = 0x0002,
    kOpenCloseNoisily = 0x0004,
    kOpenForReentrantCalls = 0x0008,
    kOpenAttended = 0x0010,
    kOpenNoProgress = 0x0020,
    kOpenSkipLibraryAccess = 0x0080,
    kOpenNativeCalls = 0x0100,
    kOpenTrustedLocal = 0x0200,
    kOpenThisVI = 0x0400,
    kOpenReserve = 0x0800,
    kOpenStatic = 0x2000,
    kOpenSkipVITypeCheck = 0x8000
};

// Load flags handed to the loader, and those of option 0x1.
inline constexpr int32_t kOpenLoadFlags = 0x040084E4;
inline constexpr int32_t kOpenLoadFlagsNoRecompile = 0x000084E4;

// The password (long string) and the error text are not used.
MgErr GetVIRefCommon(VirtualInstrument* vi, TDR const& type, uint32_t options, LStr** pw, VirtualInstrument* caller,
                     VIRef** out, unsigned char* errText);
MgErr ThisAppGetRefByName(ThisApp* app, CPStrList const& name, TDR const& type, uint32_t options, LStr** pw,
                          VirtualInstrument* caller, VIRef** out, unsigned char* errText);
MgErr ThisAppGetRefByPath(ThisApp* app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                          VirtualInstrument* caller, VIRef** out, unsigned char* errText, GetVIAsyncRef** async);
// The context admits the VI to a remote caller: VI calls or properties on
// and its VI access list allows the name and the path.
bool VIServerAdmitsVI(ZBContext* context, unsigned char const* name, Path_t** path);

MgErr VIRefOpenByName(ZBAppReference_t app, CPStrList* name, TDR const& type, uint32_t options, LStr** pw,
                      VirtualInstrument* caller, VIReference_t* out, unsigned char* errText, GetVIAsyncRef** async);
MgErr VIRefOpenByPath(ZBAppReference_t app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                      VirtualInstrument* caller, VIReference_t* out, unsigned char* errText, GetVIAsyncRef** async);

extern "C" {

MgErr GetVIRefForVI(VirtualInstrument* vi, VIReference_t* out, uint32_t options, VirtualInstrument* caller);
MgErr ZBObjGetThisVIRef(VirtualInstrument* vi, VIReference_t* out);
MgErr ZBObjGetThisAppRef(VirtualInstrument* vi, ZBAppReference_t* out);

}  // extern "C"

// Fills ThisApp's open hooks.
void InstallVIRefOpen();
