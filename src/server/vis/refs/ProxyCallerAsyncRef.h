// The pending half of a call through a reference's proxy caller: one per
// reference reserved for proxy calls, kept in the proxy caller's call data
// space (its completion-record word). It cycles idle -> running -> ended
// (2 done, 3 stopped by an error, 4 reset) -> idle once per call, and puts
// the parameter table back to its reserved contents after each call.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "server/base/AsyncRef.h"

class DataSpace;
class ProxyCallerAsyncRef;
struct ParamTable;
struct ParamTableTerminal;

// States of a proxy call.
enum : int32_t {
    kNNIdle = 0,
    kNNRunning = 1,
    kVIRefDoneSuccessful = 2,
    kVIRefDoneErrorStop = 3,
    kVIRefDoneReset = 4
};

// The words the execution system reads through a data space's completion
// record, and the reference that owns them.
struct PxCompletionRecord {
    int32_t words[16];
    ProxyCallerAsyncRef* owner;
};

class ProxyCallerAsyncRef final : public AsyncRef {
public:
    using Completion = void (*)(ProxyCallerAsyncRef* ref, void* userData);

    ProxyCallerAsyncRef(AppRefCore* owner, VIReference_t ref);
    ~ProxyCallerAsyncRef() override = default;

    void UserCancel() override;
    // Never expected: the end of a call comes through SetState.
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "ProxyCallerAsyncRef"; }
    void DBPrint(char const* label) override;

    // 1 start, 2..4 ended, 0 reset (2 when there is no virgin table).
    MgErr SetState(int32_t state, int32_t err, void* reply);
    // The table's entries as they are now, restored after every call.
    MgErr KeepVirginTable(ParamTable const* table, int32_t entries);

    VIReference_t vRef;
    Completion cbak = nullptr;
    ParamTable* pTab = nullptr;
    std::vector<uint8_t> virg;
    int32_t stag = kNNIdle;
    // How the last call ended (2..4), told at once by the thread it ran on,
    // before the state that the user-interface thread takes over.
    std::atomic<int32_t> lastEnd{kNNIdle};
    void* reply = nullptr;
    PxCompletionRecord record{};
    // The completion procedure is running; a release meanwhile only marks
    // the reference, which deletes itself once the procedure returns.
    bool notifying = false;
    bool orphaned = false;

private:
    DataSpace* CallDS() const;
};

// The reference kept in the proxy caller's call data space; null when none.
ProxyCallerAsyncRef* PxCallerAsyncRefOf(DataSpace* ds);
void SetPxCallerAsyncRef(DataSpace* ds, ProxyCallerAsyncRef* ref);

extern "C" {
// Lets compiled code abandon a pending asynchronous reference: printed,
// then cancelled. 0.
MgErr KillZBObjAsyncRef(AsyncRef* ref);
}
