#include "execsupp/sharewire/SharewireProperties.h"

#include <cstring>

#include "execsupp/sharewire/DiagramSW.h"
#include "execsupp/sharewire/DiagramSWGlobals.h"
#include "manager/text/StringLStr.h"

namespace {

DiagramSW* Lookup(uint32_t refnum, MgErr* err) {
    DiagramSW* object = nullptr;
    *err = gSWCookieJar.GetCookieInfo(refnum, &object);
    if (*err == mgNoErr && !object)
        *err = mgArgErr;
    return *err == mgNoErr ? object : nullptr;
}

// Status and error: the library's negative result, else the deferred one.
void GetStatus(DiagramSW* object, int32_t* out) {
    out[0] = 0;
    out[1] = 0;
    if (!object)
        return;
    YKSWStatus status = kSWStatusConnecting;
    HRESULT error = S_OK;
    HRESULT const result = object->GetLastStatus(nullptr, &status, &error, nullptr);
    if (status >= kSWStatusConnecting && status <= kSWStatusReconnecting)
        out[0] = status;
    if (result < 0)
        out[1] = SWResult::HResultToMgErr(result);
    else if (object->m_deferredResult != S_OK)
        out[1] = SWResult::HResultToMgErr(object->m_deferredResult);
}

MgErr GetURL(DiagramSW* object, LStrHandle* out) {
    LStrHandle const url = object ? object->m_url : nullptr;
    return LStrFromPtr(out, LHStrLen(url), url ? (*url)->str : nullptr);
}

MgErr GetLimit(DiagramSW* object, MgErr err, bool bytes, int32_t* out) {
    *out = 0;
    if (!object)
        return err;
    if (!object->m_buffer)
        return mgArgErr;
    *out = bytes ? object->m_buffer->GetMaxBytes() : object->m_buffer->GetMaxSamples();
    return mgNoErr;
}

void GetUtil(DiagramSW* object, bool bytes, double* out) {
    SharewireBuffer const* const buffer = object ? object->m_buffer : nullptr;
    *out = !buffer ? 0.0 : bytes ? buffer->GetBytesUtil() : buffer->GetSamplesUtil();
}

MgErr Get(DiagramSW* object, MgErr err, int32_t property, void* value) {
    switch (property) {
        case kSWPropStatus:
            GetStatus(object, static_cast<int32_t*>(value));
            return mgNoErr;
        case kSWPropURL:
            return GetURL(object, static_cast<LStrHandle*>(value));
        case kSWPropMaxBytes:
        case kSWPropMaxPackets:
            return GetLimit(object, err, property == kSWPropMaxBytes, static_cast<int32_t*>(value));
        case kSWPropBytesUtil:
        case kSWPropPacketsUtil:
            GetUtil(object, property == kSWPropBytesUtil, static_cast<double*>(value));
            return mgNoErr;
        default:
            return mgArgErr;
    }
}

}  // namespace

extern "C" {

MgErr SharewireGetProperty(uint32_t refnum, int32_t property, void* value) {
    if (!value)
        return mgNoErr;
    ThMutexLock lock(gDiagramSWMutex);
    MgErr err = mgNoErr;
    DiagramSW* const object = Lookup(refnum, &err);
    return Get(object, err, property, value);
}

// The lock is released around the library call, the object held by a reference.
MgErr SharewireSetProperty(uint32_t refnum, int32_t property, void* value) {
    if (!value)
        return mgNoErr;
    if (property != kSWPropMaxBytes && property != kSWPropMaxPackets)
        return mgArgErr;
    int32_t limit = 0;
    std::memcpy(&limit, value, sizeof limit);
    ThMutexAcquire(gDiagramSWMutex);
    MgErr err = mgNoErr;
    DiagramSW* const object = Lookup(refnum, &err);
    SharewireBuffer* const buffer = object ? object->m_buffer : nullptr;
    if (!buffer) {
        ThMutexRelease(gDiagramSWMutex);
        return mgArgErr;
    }
    int32_t const bytes = property == kSWPropMaxBytes ? limit : buffer->GetMaxBytes();
    int32_t const packets = property == kSWPropMaxPackets ? limit : buffer->GetMaxSamples();
    buffer->ResetConstraints(bytes, packets, buffer->GetDiagsRequested());
    if (!object->BufferSizesSupported()) {
        ThMutexRelease(gDiagramSWMutex);
        return static_cast<MgErr>(kSWNoLibrary);
    }
    object->AddRef();
    ThMutexRelease(gDiagramSWMutex);
    HRESULT const told = object->SetBufferLimits(bytes, packets);
    object->Release();
    return told == kSWNoLibrary ? static_cast<MgErr>(kSWNoLibrary) : mgNoErr;
}

}  // extern "C"
