// The guard of serialized VI-server calls: a property or method whose
// descriptor carries flag 0x20000000 does not run inside another such call
// further up the same stack; it is queued and run, in order, once the
// outermost one has finished. User-interface thread; not locked.
#pragma once

#include <cstdint>
#include <deque>

#include "manager/report/MgErr.h"

class AsyncRef;
struct ZBObjParamRec;

class SerializeVIServerCall {
public:
    // Active when some parameter's property is serialized.
    SerializeVIServerCall(int32_t classId, uint32_t n, ZBObjParamRec const* params);
    // Active when the method is serialized.
    SerializeVIServerCall(int32_t classId, int32_t selector);
    ~SerializeVIServerCall();
    SerializeVIServerCall(SerializeVIServerCall const&) = delete;
    SerializeVIServerCall& operator=(SerializeVIServerCall const&) = delete;

    bool IsActive() const { return m_active; }
    // Another serialized call is running.
    bool ShouldQueue() const;
    // Appends the call; 55.
    static MgErr Queue(AsyncRef* ref);
    // The server stops: every queued call finishes with 43 unrun and goes.
    static void ReleaseQueued();

    class SerializeVIServerHelper {
    public:
        static SerializeVIServerHelper& TheInstance();
        int32_t depth = 0;
        std::deque<AsyncRef*> queue;
    };

private:
    void Enter();
    static void Drain();

    bool m_active = false;
};
