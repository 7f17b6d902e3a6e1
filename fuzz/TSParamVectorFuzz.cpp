// Reads arbitrary bodies as property and method requests of every peer
// version: the prefix, the parameter vector (methods checked against their
// descriptors' counts) and the options; a vector that reads is written
// back as its reply. Input: the peer version (byte 0 % 4 of 5, 8, 9, 11),
// the message (byte 1 % the vector messages), then the body. Nothing is
// read past the body and the reply's size is what its writer counted.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DataFuzzSupport.h"
#include "data/mutation/TypeMutation.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/message/TSParamVector.h"
#include "server/tcp/message/TSVectorPrefix.h"
#include "typedesc/builtin/TDTable.h"

namespace {

constexpr int32_t kVersions[] = {5, 8, 9, 11};
constexpr uint32_t kMessages[] = {1, 2, 22, 36, 40, 47, 5, 6, 24, 38, 42, 49, 58};

bool Start() {
    InstallTypeMutationServices();
    if (StartDataTarget() != 0)
        return false;
    InstallClassIDMapServices();
    InstallZBObjClassServices();
    return InitTDTable() == mgNoErr;
}

void ReadBody(DSHandle body, uint32_t msg, int32_t version) {
    TCPPacketInflateHelper r(nullptr, body);
    TSVectorPrefix prefix;
    if (TSReadVectorPrefix(r, msg, version, &prefix) == mgNoErr) {
        bool const isMethod = TSIsMethodVectorMessage(msg);
        int32_t expected = -1;
        int32_t tolerance = 0;
        if (isMethod) {
            if (ZBMethInfo const* const info = FindMethInfoByClassId(prefix.classId, prefix.selector)) {
                expected = static_cast<int32_t>(info->paramCount);
                tolerance = static_cast<int32_t>(info->optionalCount);
            }
        }
        TSVectorRequest const req{msg, version, prefix.classId, prefix.selector, isMethod};
        TSParamVector v;
        MgErr err = v.Inflate(r, req, expected, tolerance);
        Check(r.Offset() >= 0 && r.Offset() <= r.Size());
        uint32_t options = 0;
        if (!err && !isMethod)
            err = TSReadPropertyOptions(r, version, &options);
        if (!err) {
            Check(v.Count() > 0 && v.ClientTypes().size() == static_cast<size_t>(v.Count()));
            TCPServerParamPacket packet;
            Check(SrvrFlattenParamVector(packet, version, isMethod, msg + 10, 1, v.Count(), v.Records(),
                                         v.ClientTypes(), {}) == mgNoErr);
            Check(packet.Offset() == packet.GetSize());
            DSDisposePtr(packet.ReleasePacket());
        }
    }
    r.SetOffset(r.Size());
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    Check(started);
    if (size < 2 || size > 0x10000)
        return 0;
    int32_t const version = kVersions[data[0] % 4];
    uint32_t const msg = kMessages[data[1] % (sizeof kMessages / sizeof kMessages[0])];
    size_t const n = size - 2;
    // Exactly the body's bytes, so that a read past them is caught.
    DSHandle body = DSNewHandle(static_cast<uint32_t>(n));
    if (!body)
        return 0;
    if (n)
        std::memcpy(*body, data + 2, n);
    ReadBody(body, msg, version);
    DSDisposeHandle(body);
    return 0;
}
