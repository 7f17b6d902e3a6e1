// Reads arbitrary bodies as the replies of a remote VI server to one fixed
// property request (a get of an int32, a get of a string and a set named by
// a property path) or one fixed method request (a string out, an int32 in),
// for every peer version, as plain or plug-in object replies; or, with bit
// 2 of byte 1, as one value of a type the body names, unflattened into a
// fresh buffer of that type and walked for object references. Input: the
// peer version (byte 0 % 4 of 5, 8, 9, 11), the kind (byte 1: bit 0 method,
// bit 1 plug-in message, bit 2 a typed value), then the body. Nothing is
// read past the body, and the caller's buffers receive only values of their
// own types.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "TSBodyFuzzInput.h"
#include "context/app/TargetRefRequests.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/client/CliReplyReaders.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/server/TSObjRefWalk.h"

namespace {

constexpr int32_t kAppClass = 1;
constexpr int32_t kInt32Prop = 3;
constexpr int32_t kStringProp = 0;
constexpr int32_t kClassNameMeth = 2156;

MgErr CountRef(void*, TDR const&, void* context, ConnInfo*) {
    ++*static_cast<int32_t*>(context);
    return mgNoErr;
}

// The values that came back, and the object references in them.
void CheckValues(ZBObjParamRec const* recs, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (!recs[i].type || !recs[i].data)
            continue;
        int32_t refs = 0;
        Check(VisitAllObjRefs(*static_cast<TDR const*>(recs[i].type), recs[i].data, CountRef, &refs, nullptr, 0) ==
              mgNoErr);
        Check(refs == 0);
    }
}

void ReadReply(DSHandle body, int32_t version, bool method, uint32_t msgId) {
    TDR intType = GetPropTD(kAppClass, kInt32Prop, nullptr);
    TDR stringType = GetPropTD(kAppClass, kStringProp, nullptr);
    int32_t number = -1;
    LStr** text = nullptr;
    struct {
        int32_t count;
        int32_t selectors[2];
    } path = {2, {10, kInt32Prop}};
    ZBObjParamRec recs[3];
    unsigned char errText[256] = {};
    int32_t n = 0;
    if (method) {
        recs[0].flags = ZBObjParamRec::kGet;
        recs[0].type = &stringType;
        recs[0].data = &text;
        recs[1].type = &intType;
        recs[1].data = &number;
        n = 2;
    } else {
        recs[0].flags = ZBObjParamRec::kGet;
        recs[0].sel.selector = kInt32Prop;
        recs[0].type = &intType;
        recs[0].data = &number;
        recs[1].flags = ZBObjParamRec::kGet;
        recs[1].sel.selector = kStringProp;
        recs[1].type = &stringType;
        recs[1].data = &text;
        recs[2].flags = ZBObjParamRec::kSelectorPath;
        recs[2].sel.list = reinterpret_cast<PropList*>(&path);
        n = 3;
    }
    MgErr const err = ReadWholeBody(body, [&](TCPPacketInflateHelper& r) {
        if (method) {
            CliReplyRequest const req{msgId, version, kAppClass, kClassNameMeth};
            return CliReadMethParams(r, req, n, recs, errText, nullptr);
        }
        int32_t errIndex = 0, entryErr = 0;
        CliReplyRequest const req{msgId, version, kAppClass, 0};
        return CliReadPropVector(r, req, n, recs, &errIndex, &entryErr, errText, nullptr);
    });
    if (err == mgNoErr)
        CheckValues(recs, n);
    if (method)
        Check(number == -1);
    if (text)
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

// A value of the type the body names, then its object references.
void ReadTypedValue(DSHandle body, int32_t version) {
    ReadWholeBody(body, [&](TCPPacketInflateHelper& r) {
        int32_t tdSize = 0;
        TDR const type = r.ReadTypeDescriptor(0, TSPeerOldForm(version), &tdSize);
        void* value = nullptr;
        MgErr err = type.IsEmpty() ? MgErr{mgArgErr} : TSNewValueBuffer(type, r.Size(), &value);
        if (err)
            return err;
        err = r.UnFlattenData(type, value, tdSize, r.Size() - tdSize, nullptr);
        if (!err) {
            int32_t refs = 0;
            MgErr const walked = VisitAllObjRefs(type, value, CountRef, &refs, nullptr, 0);
            Check(walked == mgNoErr || walked == 42);
        }
        TSDisposeValueBuffer(type, value);
        return err;
    });
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = StartTSBodyTarget();
    Check(started);
    RunTSBodyInput(data, size, [](DSHandle body, int32_t version, uint8_t kind) {
        bool const method = (kind & 1) != 0;
        uint32_t const msgId = (kind & 2) ? (method ? 39u : 37u) : (method ? 15u : 11u);
        if (kind & 4)
            ReadTypedValue(body, version);
        else
            ReadReply(body, version, method, msgId);
    });
    return 0;
}
