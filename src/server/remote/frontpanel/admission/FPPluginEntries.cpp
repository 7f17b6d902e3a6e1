/*
 * Gives a plug-in host its version words, an event driven through one function with an operation
 * code, and an error text; the remaining functions return fixed codes.
 */
#include "server/remote/frontpanel/admission/FPPluginEntries.h"

#include <cstring>

#include "context/dirchain/ShellServices.h"
#include "manager/resfile/ResourceManager.h"

namespace {

constexpr MgErr kUnsupportedRemoteMethod = 1043;

}  // namespace

extern "C" void GetPluginCompatVers(uint32_t* current, uint32_t* oldest) {
    if (current)
        *current = kPluginCurrentVersion;
    if (oldest)
        *oldest = kPluginOldestVersion;
}

extern "C" void NPThreadFunc(NPThreadRec* rec, int32_t op) {
    if (!rec)
        return;
    switch (op) {
    // Create and unknown operations write the status; wait, signal and destroy leave it alone. The
    // event must be created before the host waits on it or signals it.
    case kNPThreadCreate:
        rec->status = ThEventCreate(&rec->event, "NPThreadFunc", 0);
        return;
    case kNPThreadWait:
        ThEventWaitWithPump(rec->event, 0);
        return;
    case kNPThreadSignal:
        ThEventSignal(rec->event);
        return;
    case kNPThreadDestroy:
        ThEventDestroy(rec->event);
        rec->event = nullptr;
        return;
    default:
        rec->status = 1;
        return;
    }
}

extern "C" void NPGetRemotePanelErrorString(int32_t, char* buffer) {
    if (!buffer)
        return;
    unsigned char text[kRemotePanelErrorBufferBytes] = {};
    RsrcFile_t* const file = ShellAppResFile();
    // A zero length makes the copy below empty, so a failed read leaves just the terminator in
    // buffer.
    if (!file || RGetIndString(file, text, kRemotePanelErrorList, 1) != mgNoErr)
        text[0] = 0;
    std::memcpy(buffer, text + 1, text[0]);
    buffer[text[0]] = '\0';
}

extern "C" MgErr PostCreateNewPluginClient() {
    return mgNotSupported;
}

extern "C" MgErr FPPClientVIClosed(VirtualInstrument*) {
    return mgNoErr;
}

extern "C" MgErr FPPUnsupportedRemoteMethod() {
    return kUnsupportedRemoteMethod;
}
