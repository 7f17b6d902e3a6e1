// The Run method (1003) of a VI reference. A run that waits until done
// answers 55 with a ThisAppVIMethAsyncRef, finished when the VI goes idle
// (0) or is reset (1039, "VI was aborted"); a run that disposes its
// reference releases it once the VI goes idle. The clean-up procedures run
// on the thread that ends the run and hand the completion to the
// user-interface thread, which alone touches the application's pending list.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "server/base/AsyncRef.h"

class DataSpace;
class VirtualInstrument;
struct VIRef;
struct ZBObjParamRec;

enum : MgErr {
    kVIRunNotExecutableErr = 1003,
    kVIRunNoLibraryAccessErr = 1390,
    kVIRunStaticRefNotIdleErr = 1198,
    kVIRunAbortedErr = 1039
};

class ThisAppVIMethAsyncRef final : public MethAsyncRef {
public:
    ThisAppVIMethAsyncRef(AppRefCore* owner, uint32_t classId, int32_t paramCount, ZBObjParamRec* params,
                          VIReference_t vRef);
    ~ThisAppVIMethAsyncRef() override;

    void UserCancel() override;
    void Finish(int err, unsigned char* errText, void* conn) override;
    char const* GetClassString() const override { return "ThisAppVIMethAsyncRef"; }
    void DBPrint(char const* prefix) override;

    // The 32-bit argument its clean-up procedures take; 0 when none could
    // be issued.
    uint32_t Cookie() const { return m_cookie; }

    VIReference_t vRef;
    int32_t m_disposeVIRef = 0;
    // The VI and data space its clean-up procedures are registered for.
    VirtualInstrument* vi = nullptr;
    DataSpace* ds = nullptr;

private:
    uint32_t m_cookie;
};

// Record 1 waits until done (default true), record 2 disposes the reference
// when done (default false).
MgErr RunVIMethod(VIRef* ref, int32_t n, ZBObjParamRec* params, unsigned char* errText, MethAsyncRef** async);

// The data space calls through the reference run in, prepared once per
// reference for a call from the top level: null when there is none.
DataSpace* PrepareVIRefForTopLevelCall(VIRef* ref);

// The clean-up procedures, registered with the asynchronous reference's
// cookie: the VI went idle, it was reset, and the idle end of a run that
// only disposes its reference.
MgErr RunVIMethodCleanIdleProc(uint32_t arg);
MgErr RunVIMethodCleanResetProc(uint32_t arg);
MgErr RunVIMethodVIRefReleaseIdleProc(uint32_t arg);
// Posted to the user-interface thread: releases the reference.
int32_t AutoVIRefReleaseProc(intptr_t cookie, intptr_t, intptr_t, intptr_t);
