#include "server/vis/refs/GetVIAsyncRef.h"

#include <cstdio>

#include "manager/report/DebugStream.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";

}  // namespace

void GetVIAsyncRef::Finish(int err, unsigned char* errText, void*) {
    if (!RecordResult(err, errText))
        return;
    if (err && vRef) {
        VIRefRelease(vRef);
        vRef = 0;
    }
    Notify();
    errorText = nullptr;
}

void GetVIAsyncRef::UserCancel() {
    CancelCallback();
    if (VIReference_t const ref = vRef) {
        vRef = 0;
        VIRefRelease(ref);
    }
}

void GetVIAsyncRef::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    char ref[16];
    std::snprintf(ref, sizeof ref, "0x%08lx", static_cast<unsigned long>(vRef));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "... (GetVIAsyncRef continued)\n\t\tcbak=" << DbgFmtPtr(reinterpret_cast<void const*>(GetCallback()))
        << "; vRef=" << ref;
}
