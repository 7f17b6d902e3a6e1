// Opening, reserving and closing references through the C interface.
#include <cstring>

#include "exec/dataspace/CallParamTable.h"
#include "exec/kernel/EntryPointContexts.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZBSubString.h"
#include "server/cintf/CIntCalls.h"
#include "server/cintf/CIntMessage.h"
#include "server/cintf/ZBCInterface.h"
#include "server/vis/headless/HeadlessStubs.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"
#include "vi/LinkNameSegments.h"
#include "vi/VirtualInstrument.h"

namespace {

// Option bits read or set below; OpenVIRefTDP adds kNoProgress when kAttended is absent.
constexpr uint32_t kAttended = 0x10;
constexpr uint32_t kNoProgress = 0x20;
constexpr uint32_t kNoRootLoop = 0x10000;

enum class Subject { kName, kPath };

// A NUL-terminated name as a Pascal string; false past 255 bytes.
bool ToPStr(char const* text, unsigned char* out) {
    size_t const length = std::strlen(text);
    // The length must fit the one leading byte. The text "abc" becomes 3, a, b, c with no NUL, and
    // 255 characters exactly fill the callers' 256-byte buffers.
    if (length > 255)
        return false;
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text, length);
    return true;
}

// Borrowed pointers from one entry point. The entry points fill it by position, so a change in the
// order of the fields must be made in each of them too.
struct OpenArgs {
    ZBAppReference_t* appRef;
    unsigned char const* name;
    LStr** pw;
    uint32_t options;
    VIReference_t** viRef;
    VIParam** params;
    void** td;
    unsigned char* errText;
};

// The shared body of the four ways to open a VI. It parses the name or path on the calling thread,
// then has the user-interface thread do the opening.
MgErr OpenVIRef(OpenArgs const& a, Subject subject, int32_t rootLevel, bool flat) {
    // Returns before the message is finished, so errText is not written for these errors.
    if (!a.name || !a.viRef)
        return mgArgErr;
    *a.viRef = nullptr;
    unsigned char message[kCIntMessageSize] = {};
    uint32_t app = RefCookie(a.appRef);
    uint32_t vi = kNoRefCookie;
    CPStrList names;
    Path_t** path = nullptr;
    auto const* const text = reinterpret_cast<char const*>(a.name);
    // A failed conversion skips the server call but still runs the common ending, which destroys
    // the path, leaves the reference null and finishes the message.
    MgErr err = subject == Subject::kPath ? FFileSystemCStrToPath(text, &path)
                                          : DelimitedNameToCPStrList(ZBSubString(text), &names);
    if (!err) {
        CIntCallInfo info;
        info.kind = subject == Subject::kPath ? CIntKind::kOpenVIRefByPath : CIntKind::kOpenVIRefByName;
        info.rootLevel = rootLevel;
        info.appRef = &app;
        info.viRef = &vi;
        // The pointer's real type follows info.kind: a path for kOpenVIRefByPath, a CPStrList for
        // kOpenVIRefByName. The two choices must change together.
        info.subject = subject == Subject::kPath ? static_cast<void const*>(path) : &names;
        // The meaning of these two words also depends on the kind: here pw and the options, in
        // OpenAppRef the port and the timeout.
        info.firstArg = reinterpret_cast<uintptr_t>(a.pw);
        info.secondArg = a.options;
        info.paramsOut = a.params;
        info.tdOut = a.td;
        info.flatTD = flat ? 1 : 0;
        info.message = message;
        err = CIntCallServerInUserThread(&info);
    }
    // Reached after success and failure alike; when opening by name, path is still null here.
    FDestroyPath(&path);
    *a.viRef = err ? nullptr : RefWord<VIReference_t>(vi);
    CIntFinishMessage(err, message, a.errText);
    return err;
}

MgErr ReserveVI(VIReference_t* viRef, VIParam** params, void** td, unsigned char* errText, bool flat) {
    // Both outputs are required here, while OpenVIRef passes null ones on.
    if (!params || !td)
        return mgArgErr;
    unsigned char message[kCIntMessageSize] = {};
    uint32_t vi = RefCookie(viRef);
    CIntCallInfo info;
    info.kind = CIntKind::kReserve;
    info.viRef = &vi;
    info.paramsOut = params;
    info.tdOut = td;
    info.flatTD = flat ? 1 : 0;
    info.message = message;
    MgErr const err = CIntCallServerInUserThread(&info);
    CIntFinishMessage(err, message, errText);
    return err;
}

// Kinds 7 to 9 on one reference; 1 for none.
MgErr OnReference(CIntKind kind, uint32_t* app, uint32_t* vi, unsigned char* errText) {
    unsigned char message[kCIntMessageSize] = {};
    CIntCallInfo info;
    info.kind = kind;
    // Callers give one cookie and null for the other: app when closing an application reference,
    // vi for closing or unreserving a VI.
    info.appRef = app;
    info.viRef = vi;
    info.message = message;
    MgErr const err = CIntCallServerInUserThread(&info);
    CIntFinishMessage(err, message, errText);
    return err;
}

}  // namespace

extern "C" {

MgErr OpenAppRef(unsigned char* machineName, int port, int timeout, ZBAppReference_t** appRef,
                 unsigned char* errText) {
    if (!appRef)
        return mgArgErr;
    *appRef = nullptr;
    // No machine name means no server call: the caller gets kUnknownAppRefCookie at once, and port
    // and timeout are not looked at.
    if (!machineName) {
        *appRef = RefWord<ZBAppReference_t>(kUnknownAppRefCookie);
        return mgNoErr;
    }
    unsigned char name[256];
    if (!ToPStr(reinterpret_cast<char const*>(machineName), name))
        return mgArgErr;
    unsigned char message[kCIntMessageSize] = {};
    uint32_t app = kNoRefCookie;
    CIntCallInfo info;
    info.kind = CIntKind::kOpenAppRef;
    info.appRef = &app;
    info.subject = name;
    // Going through uint32_t keeps a negative number from being sign-extended in a wider word: -1
    // arrives as 0xFFFFFFFF.
    info.firstArg = static_cast<uint32_t>(port);
    info.secondArg = static_cast<uint32_t>(timeout);
    info.message = message;
    MgErr const err = CIntCallServerInUserThread(&info);
    *appRef = err ? nullptr : RefWord<ZBAppReference_t>(app);
    CIntFinishMessage(err, message, errText);
    return err;
}

MgErr OpenVIRefByName(ZBAppReference_t* appRef, const unsigned char* name, LStr** pw, int options,
                      VIReference_t** viRef, VIParam** params, void** td, unsigned char* errText) {
    return OpenVIRef({appRef, name, pw, static_cast<uint32_t>(options), viRef, params, td, errText}, Subject::kName,
                     0, false);
}

MgErr OpenVIRefByPath(ZBAppReference_t* appRef, const unsigned char* name, LStr** pw, int options,
                      VIReference_t** viRef, VIParam** params, void** td, unsigned char* errText) {
    auto const o = static_cast<uint32_t>(options);
    // Root level is the default for paths: options 0 gives 1, options 0x10000 gives 0. The bit
    // itself still travels on in the options.
    return OpenVIRef({appRef, name, pw, o, viRef, params, td, errText}, Subject::kPath, (o & kNoRootLoop) ? 0 : 1,
                     false);
}

MgErr OpenVIRefTDP(ZBAppReference_t* appRef, const unsigned char* name, LStr** pw, int options,
                   VIReference_t** viRef, VIParam** params, void** td, unsigned char* errText) {
    auto o = static_cast<uint32_t>(options);
    // Unless the caller asks for kAttended, progress is turned off. Options 0 end as 0x10020,
    // while 0x10 ends as 0x10010.
    if (!(o & kAttended))
        o |= kNoProgress;
    return OpenVIRef({appRef, name, pw, o | kNoRootLoop, viRef, params, td, errText}, Subject::kPath, 0, true);
}

MgErr OpenVIRefTypeDesc(ZBAppReference_t* appRef, const unsigned char* name, LStr** pw, int options,
                        VIReference_t** viRef, VIParam** params, void** td, unsigned char* errText) {
    // Unlike OpenVIRefTDP this leaves kNoProgress to the caller: options 0 become just 0x10000.
    auto const o = static_cast<uint32_t>(options) | kNoRootLoop;
    return OpenVIRef({appRef, name, pw, o, viRef, params, td, errText}, Subject::kPath, 0, false);
}

// Works directly on the calling thread, without a CIntCallInfo. It fetches the parameter table of
// the reference, then rebuilds its terminal part from the VI's connector pane.
MgErr SetParamTableFlags(VIReference_t* viRef) {
    void* table = nullptr;
    if (MgErr err = VIRefGetVIParamTable(RefCookie(viRef), &table, nullptr, 1))
        return err;
    VIRef const* const ref = ResolveVIRef(RefCookie(viRef));
    // Both the VI and its table are used in the next step, so a missing one is reported as a bad
    // reference.
    if (!ref || !ref->vi || !table)
        return kViroBadRefErr;
    return BuildCallParamTable(static_cast<ParamTable*>(table)->terminal, ref->vi->GetConPaneTD());
}

MgErr ReserveVIForCallTDP(VIReference_t* viRef, VIParam** params, void** td, unsigned char* errText) {
    return ReserveVI(viRef, params, td, errText, true);
}

MgErr ReserveVIForCallTypeDesc(VIReference_t* viRef, VIParam** params, void** td, unsigned char* errText) {
    return ReserveVI(viRef, params, td, errText, false);
}

MgErr UnReserveVI(VIReference_t* viRef, unsigned char* errText) {
    // Only a copy of the cookie is passed; the caller's reference stays open and still has to be
    // closed.
    uint32_t vi = RefCookie(viRef);
    return OnReference(CIntKind::kUnreserve, nullptr, &vi, errText);
}

MgErr CloseAppRef(ZBAppReference_t** appRef) {
    if (!appRef || !*appRef)
        return mgArgErr;
    // The cookie is saved before the caller's variable is cleared. Clearing does not wait for the
    // result, so a second close through the same variable gives mgArgErr even if the first failed.
    uint32_t app = RefCookie(*appRef);
    *appRef = nullptr;
    return OnReference(CIntKind::kCloseAppRef, &app, nullptr, nullptr);
}

MgErr CloseVIRef(VIReference_t** viRef) {
    if (!viRef || !*viRef)
        return mgArgErr;
    // The same order as in CloseAppRef: save the cookie, clear the variable, then close.
    uint32_t vi = RefCookie(*viRef);
    *viRef = nullptr;
    return OnReference(CIntKind::kCloseVIRef, nullptr, &vi, nullptr);
}

void* GetEntryPointECWrapper(void) {
    return GetEntryPointEC();
}

MgErr GetErrorString(int err, unsigned char* text) {
    if (!text)
        return mgArgErr;
    unsigned char message[kCIntMessageSize] = {};
    GetErrorCodeText(err, message);
    // Turns the Pascal string into a C string: 3, a, b, c becomes "abc" and a NUL. The length byte
    // can reach 255, so the caller's buffer needs up to 256 bytes.
    std::memcpy(text, message + 1, message[0]);
    text[message[0]] = 0;
    return mgNoErr;
}

MgErr FileInArchiveWrapper(Path_t** path, const unsigned char* name, int* result) {
    unsigned char pname[256];
    if (!name || !ToPStr(reinterpret_cast<char const*>(name), pname))
        return mgArgErr;
    CIntCallInfo info;
    info.kind = CIntKind::kFileInArchive;
    info.subject = path;
    // Both words carry pointers here. The name is on this function's stack, so the call has to be
    // finished before returning.
    info.firstArg = reinterpret_cast<uintptr_t>(pname);
    info.secondArg = reinterpret_cast<uintptr_t>(result);
    return CIntCallServerInUserThread(&info);
}

}  // extern "C"
