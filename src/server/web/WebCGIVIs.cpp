/*
 * Passes web requests to VIs stored in the application file and tells whether the HTTP server VI
 * runs. Both calls build a path and string handles, run the VI through CallInstrumentEx, and go
 * through one common exit that disposes of them. Errors of the call itself are returned unchanged.
 */
#include "server/web/WebCGIVIs.h"

#include "context/app/HierarchyOpen.h"
#include "context/app/ThisApp.h"
#include "context/app/ZBContext.h"
#include "exec/sched/VIExecState.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/text/StringLStr.h"
#include "server/cintf/ZBCInterface.h"
#include "vi/VIExports.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kStringType = 15;
constexpr uint32_t kBooleanType = 16;
constexpr uint32_t kUInt32Type = 7;
constexpr uint32_t kRunning = 2;

// The VI of that name inside the application file; null without memory.
Path_t** AppFileVI(unsigned char const* name) {
    Path_t** path = FNewPathHandle(0);
    // The name is appended only if the application's path was found; an error in either step gives
    // up the path.
    if (path && (FAppFilePath(path) || FAppendName(path, name)))
        FDestroyPath(&path);
    return path;
}

// The local machine's application, which the web server calls on.
ZBAppReference_t* LocalApp() {
    // Falls back on the unknown-application cookie while there is no local context.
    uint32_t const app = gMyComputerZBContext ? gMyComputerZBContext->App().SelfRef() : kUnknownAppRefCookie;
    return RefWord<ZBAppReference_t>(app);
}

// A long string of the text (null when empty); false without memory.
bool Text(char const* text, int32_t length, LStrHandle* out) {
    *out = nullptr;
    // Null text counts as length 0, whatever length was passed.
    return LStrFromPtr(out, text ? length : 0, text) == mgNoErr;
}

// These names are Pascal strings, so the leading escape must equal the number of characters: \x07
// for Request.
unsigned char const* Name(char const* pascal) {
    return reinterpret_cast<unsigned char const*>(pascal);
}

}  // namespace

MgErr WebCallIsCGI(char const* request, int32_t length, int32_t* isCGI) {
    if (!isCGI)
        return mgArgErr;
    *isCGI = 0;
    Path_t** path = AppFileVI(reinterpret_cast<unsigned char const*>("\x08IsCGI.vi"));
    LStrHandle text = nullptr;
    uint8_t answer = 0;
    // The chain stops at the first failure, and a path that could not be built is also reported as
    // mFullErr.
    MgErr err = path && Text(request, length, &text) ? mgNoErr : mFullErr;
    // The 1, 1 counts one input and one output; each is passed as name, type and address. The
    // bridge call below passes 5, 0 for its five inputs.
    if (!err)
        err = CallInstrumentEx(LocalApp(), path, 0, 1, 1, Name("\x07Request"), kStringType, &text, Name("\x05IsCGI"),
                               kBooleanType, &answer);
    if (!err)
        *isCGI = answer ? 1 : 0;
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    FDestroyPath(&path);
    return err;
}

MgErr WebCallCGIBridge(uint32_t address, MagicCookie_t nc, uint32_t port, char const* request, int32_t requestLength,
                       char const* body, int32_t bodyLength) {
    // The literal is split because a hex escape takes in every hex digit after it: the C of
    // CGIBridge would join \x0C. The same holds for Body below.
    Path_t** path = AppFileVI(reinterpret_cast<unsigned char const*>("\x0C" "CGIBridge.vi"));
    LStrHandle requestText = nullptr;
    LStrHandle bodyText = nullptr;
    MgErr err = path && Text(request, requestLength, &requestText) && Text(body, bodyLength, &bodyText) ? mgNoErr
                                                                                                      : mFullErr;
    if (!err)
        err = CallInstrumentEx(LocalApp(), path, 0, 5, 0, Name("\x06ipAddr"), kUInt32Type, &address, Name("\x02NC"),
                               kUInt32Type, &nc, Name("\x04Port"), kUInt32Type, &port, Name("\x07Request"),
                               kStringType, &requestText, Name("\x04" "Body"), kStringType, &bodyText);
    DSDisposeHandle(reinterpret_cast<UHandle>(requestText));
    DSDisposeHandle(reinterpret_cast<UHandle>(bodyText));
    FDestroyPath(&path);
    return err;
}

int32_t WebHTTPServerRunning() {
    VirtualInstrument const* const vi = FindVIByName(reinterpret_cast<unsigned char const*>("\x0BHTTP Server"));
    // Bits outside the mask are ignored; a VI that is not found, or is in any state but 2, gives
    // 0.
    return vi && (vi->GetExecState() & kExecStateMask) == kRunning ? 1 : 0;
}
