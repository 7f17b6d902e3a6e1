// Reads arbitrary bodies as property and method requests of every peer
// version: the prefix, the parameter vector (methods checked against their
// descriptors' counts) and the options; a vector that reads is written
// back as its reply. Input: the peer version (byte 0 % 4 of 5, 8, 9, 11),
// the message (byte 1 % the vector messages), then the body. Nothing is
// read past the body and the reply's size is what its writer counted.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "FuzzSupport.h"
#include "TSBodyFuzzInput.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/message/TSParamVector.h"
#include "server/tcp/message/TSVectorPrefix.h"

namespace {

MgErr ReadBody(TCPPacketInflateHelper& r, uint32_t msg, int32_t version) {
    TSVectorPrefix prefix;
    MgErr err = TSReadVectorPrefix(r, msg, version, &prefix);
    if (!err) {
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
        err = v.Inflate(r, req, expected, tolerance);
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
    return err;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = StartTSBodyTarget();
    Check(started);
    RunTSBodyInput(data, size, [](DSHandle body, int32_t version, uint8_t mode) {
        uint32_t const msg = kTSFuzzVectorMessages[mode % std::size(kTSFuzzVectorMessages)];
        ReadWholeBody(body, [&](TCPPacketInflateHelper& r) { return ReadBody(r, msg, version); });
    });
    return 0;
}
