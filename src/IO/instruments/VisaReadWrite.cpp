#include "IO/instruments/VisaReadWrite.h"

#include "IO/instruments/VisaOpsSupport.h"
#include "manager/report/DebugStream.h"

namespace {

static const char _rcsid_[] = "";

// The transfer's session and the mode it runs in; the engine's error.
MgErr Begin(uint32_t refnum, VisaIOState* state, bool read, DSTM const* map, int32_t entry, ViSession* session,
            bool* run) {
    *run = false;
    if (ViStatus const status = gDefaultRMSesn.load() ? kViSuccess : VisaLoadLibrary())
        return status;
    if (!refnum)
        return mgNoErr;
    ViStatus const found = VOpSession(refnum, map, entry, session);
    if (found < 0)
        return found;
    state->status = kViSuccess;
    if (state->mode != 0 && state->mode != 1)
        return mgNoErr;
    state->pending = 0;
    state->deadline = 0;
    if (state->mode == 1 && !VisaProc<void*>(read ? kViReadAsync : kViWriteAsync))
        DebugStream("IO/instruments/VisaReadWrite", __LINE__, _rcsid_, kDPrintf)
            << "VISA Read/Write operations will be synchronous.";
    *run = true;
    return mgNoErr;
}

}  // namespace

extern "C" {

MgErr VisaRead(uint32_t refnum, LStrHandle* data, uint32_t count, uint32_t* returned, VisaIOState* state,
               DSTM const* map, int32_t entry) {
    uint32_t local = 0;
    uint32_t& got = returned ? *returned : local;
    got = 0;
    if (!state || !data)
        return mgArgErr;
    ViSession session = 0;
    bool run = false;
    if (MgErr err = Begin(refnum, state, true, map, entry, &session, &run); err || !run)
        return err;
    if (count > 0x7FFFFFF0u)
        return mFullErr;
    auto* h = reinterpret_cast<UHandle*>(data);
    if (DSSetHandleSizeOrNewHandle(h, count + sizeof(int32_t)) != mgNoErr || !*data)
        return mFullErr;
    (**data)->cnt = 0;
    state->status = VisaCall(kViRead, session, static_cast<void*>((**data)->str), count, &got);
    if (got > count)
        got = count;
    if (got == 0) {
        DSDisposeHandle(*h);
        *data = nullptr;
    } else {
        DSSetHandleSize(*h, got + sizeof(int32_t));
        (**data)->cnt = static_cast<int32_t>(got);
    }
    return mgNoErr;
}

MgErr VisaWrite(uint32_t refnum, LStrHandle data, uint32_t* returned, VisaIOState* state, DSTM const* map,
                int32_t entry) {
    uint32_t local = 0;
    uint32_t& sent = returned ? *returned : local;
    sent = 0;
    if (!state)
        return mgArgErr;
    ViSession session = 0;
    bool run = false;
    if (MgErr err = Begin(refnum, state, false, map, entry, &session, &run); err || !run)
        return err;
    uint32_t const n = data && *data && (*data)->cnt > 0 ? static_cast<uint32_t>((*data)->cnt) : 0;
    state->status = VisaCall(kViWrite, session, static_cast<void const*>(n ? (*data)->str : nullptr), n, &sent);
    return mgNoErr;
}

}  // extern "C"
