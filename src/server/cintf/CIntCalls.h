// One server operation of the C interface, described by the calling thread
// and run on the user-interface thread: at once when the caller is that
// thread at a level the operation accepts, else posted while the caller
// waits. An operation that completes later (55) is also waited for. At the
// interface's stop every waiting caller is let go with 66.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/ThEvent.h"
#include "server/cintf/ZBCInterface.h"

class MethAsyncRef;
class PropAsyncRefBase;
struct ZBObjParamRec;

enum class CIntKind : int32_t {
    kProperty = 0,
    kMethod = 1,
    kNothing = 2,
    kOpenAppRef = 3,
    kOpenVIRefByPath = 4,
    kOpenVIRefByName = 5,
    kReserve = 6,
    kUnreserve = 7,
    kCloseAppRef = 8,
    kCloseVIRef = 9,
    kFileInArchive = 10
};

// A property or method operation on an application (class 1) or VI (2).
class CIntGenTransaction {
public:
    CIntGenTransaction(int32_t classId, int32_t count, ZBObjParamRec* params, uint32_t ref)
        : classId(classId), count(count), params(params), ref(ref) {}
    virtual ~CIntGenTransaction() = default;
    virtual MgErr PropertyCommon(unsigned char* errText, PropAsyncRefBase** async) = 0;
    virtual MgErr DoMethod(unsigned char* errText, MethAsyncRef** async) = 0;

    int32_t classId;
    int32_t count;
    ZBObjParamRec* params;
    uint32_t ref;
};

struct CIntCallInfo {
    CIntKind kind = CIntKind::kNothing;
    ThEvent done = nullptr;
    ThEvent posted = nullptr;
    // Must run with the user-interface loop at its root level.
    int32_t rootLevel = 0;
    CIntGenTransaction* transaction = nullptr;
    uint32_t* appRef = nullptr;
    uint32_t* viRef = nullptr;
    // The machine name (3), path (4, 10) or qualified name list (5).
    void const* subject = nullptr;
    // Port (3), password pointer (4, 5), file name (10).
    uintptr_t firstArg = 0;
    // Time-out (3), open options (4, 5), result pointer (10).
    uintptr_t secondArg = 0;
    VIParam** paramsOut = nullptr;
    void** tdOut = nullptr;
    int32_t flatTD = 0;
    void* paramTable = nullptr;
    // 256-byte Pascal text of the server's error.
    unsigned char* message = nullptr;
    MgErr result = mgNoErr;
    // The registry's name of the operation while it is under way.
    uint64_t id = 0;
};

// The operation runs at once on this thread: the user-interface thread,
// with its loop at the root level when the operation needs that.
bool CIntRunsAtOnce(int32_t rootLevel);
// Runs the operation on the user-interface thread; its result.
MgErr CIntCallServerInUserThread(CIntCallInfo* info);
// The dispatch by kind, on the user-interface thread.
void CIntHandleCallProc(CIntCallInfo* info);

// The completions of operations that went pending: the reference they
// obtained stored, the error and text copied, the waiter woken. userData
// names the operation.
void CIntFinishPending(void* userData, MgErr err, unsigned char const* text, uint32_t const* app, uint32_t const* vi);
// The user data an asynchronous reference of the operation carries.
void* CIntPendingUserData(CIntCallInfo const* info);

// The interface is open for operations; at its stop every waiter is let go
// with 66 and later ones fail with 66 at once.
void CIntCallsStart();
void CIntCallsStop();
