// The C entry points a browser plug-in host calls, and two remote-panel
// stubs. This target serves no plug-in clients of its own.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/ThEvent.h"

class VirtualInstrument;

inline constexpr uint32_t kPluginCurrentVersion = 0x08208002;  // 8.2.0 release build 2
inline constexpr uint32_t kPluginOldestVersion = 0x08008001;   // 8.0.0 release build 1
// The string list of the remote-panel error text in the application's
// resource file.
inline constexpr int32_t kRemotePanelErrorList = 27002;
// The most NPGetRemotePanelErrorString writes: a Pascal string's 255 text
// bytes and the terminating zero.
inline constexpr int32_t kRemotePanelErrorBufferBytes = 256;

// The record of NPThreadFunc: its event and the status of the last create.
struct NPThreadRec {
    ThEvent event;
    int32_t status;
};

enum NPThreadOp : int32_t { kNPThreadCreate = 0, kNPThreadWait = 1, kNPThreadSignal = 2, kNPThreadDestroy = 3 };

extern "C" {

// Writes the current and the oldest compatible version words; a null
// pointer is skipped.
void GetPluginCompatVers(uint32_t* current, uint32_t* oldest);
// 0 creates the record's event (its result into the status), 1 waits on
// it pumping the user-interface loop, 2 signals it, 3 destroys it and
// clears it; any other operation sets the status to 1. A null record is
// ignored.
void NPThreadFunc(NPThreadRec* rec, int32_t op);
// The first string of list 27002, whatever the code, as a C string into
// buffer, which must hold kRemotePanelErrorBufferBytes: no more is written.
// Empty when the text cannot be read; nothing for a null buffer.
void NPGetRemotePanelErrorString(int32_t code, char* buffer);
// Not supported here: 53.
MgErr PostCreateNewPluginClient();
// Nothing to do for a closing client VI: 0.
MgErr FPPClientVIClosed(VirtualInstrument* vi);
// The answer of a remote method this target does not carry out: 1043.
MgErr FPPUnsupportedRemoteMethod();
}
