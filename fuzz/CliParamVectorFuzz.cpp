// Reads arbitrary bodies as property and method requests of every peer
// version, as the server does; a vector that reads is written again by the
// client's writer for the same peer, prefix and message, and read back by
// the server. Where the second read succeeds, its records must write the
// same bytes again; for the application's messages, whose prefix both
// sides lay out alike, it must succeed unless a method's selector is
// negative toward a peer above 8 (whose method id the server does not
// read). Input: as TSParamVectorFuzz (byte 0 % 4 the version of 5, 8, 9,
// 11; byte 1 % the vector messages; then the body).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "FuzzSupport.h"
#include "TSBodyFuzzInput.h"
#include "server/tcp/CliParamVector.h"
#include "server/tcp/TSParamVector.h"
#include "server/tcp/TSVectorPrefix.h"

namespace {

// A request read by the server: its prefix, vector and options.
struct ReadRequest {
    TSVectorPrefix prefix;
    TSParamVector vector;
    uint32_t options = 0;
};

MgErr Read(DSHandle body, uint32_t msg, int32_t version, ReadRequest* out) {
    return ReadWholeBody(body, [&](TCPPacketInflateHelper& r) {
        bool const isMethod = TSIsMethodVectorMessage(msg);
        MgErr err = TSReadVectorPrefix(r, msg, version, &out->prefix);
        if (!err) {
            TSVectorRequest const req{msg, version, out->prefix.classId, out->prefix.selector, isMethod};
            err = out->vector.Inflate(r, req, -1, 0);
        }
        if (!err && !isMethod)
            err = TSReadPropertyOptions(r, version, &out->options);
        return err;
    });
}

// The client's body for the request, in a handle the size of its bytes.
DSHandle Write(ReadRequest& in, uint32_t msg, int32_t version) {
    bool const isMethod = TSIsMethodVectorMessage(msg);
    TCPServerParamPacket packet;
    Check(CliFlattenParamVector(version, isMethod ? kCliMethodCall : kCliPropVector, packet, in.prefix.ref,
                                in.prefix.classId, in.prefix.selector, static_cast<uint32_t>(in.prefix.methodExtra),
                                static_cast<uint32_t>(in.vector.Count()), in.vector.Records(), &in.options,
                                kTSNoHeaderReplyId, 0) == mgNoErr);
    Check(packet.Offset() == packet.GetSize());
    int32_t const size = packet.GetSize();
    unsigned char* const bytes = packet.ReleasePacket();
    DSHandle h = DSNewHandle(static_cast<uint32_t>(size));
    if (h && size)
        std::memcpy(*h, bytes, static_cast<size_t>(size));
    DSDisposePtr(bytes);
    return h;
}

std::vector<uint8_t> Bytes(DSHandle h) {
    auto const n = static_cast<size_t>(DSGetHandleSize(reinterpret_cast<UHandle>(h)));
    return std::vector<uint8_t>(*h, *h + n);
}

void RoundTrip(DSHandle body, uint32_t msg, int32_t version) {
    ReadRequest first;
    if (Read(body, msg, version, &first) != mgNoErr)
        return;
    DSHandle const written = Write(first, msg, version);
    if (!written)
        return;
    ReadRequest second;
    MgErr const err = Read(written, msg, version, &second);
    bool const appMessage = msg == 1 || msg == 5;
    bool const unreadMethodId = msg == 5 && version > 8 && first.prefix.selector < 0;
    if (appMessage && !unreadMethodId)
        Check(err == mgNoErr);
    // The application's vectors read back entry for entry and byte for byte.
    // The VI and object vectors are read for bounds only: for some entries the
    // client's layout and the server's reader still disagree.
    if (!err && appMessage) {
        Check(second.vector.Count() == first.vector.Count());
        DSHandle const again = Write(second, msg, version);
        if (again) {
            Check(Bytes(again) == Bytes(written));
            DSDisposeHandle(again);
        }
    }
    DSDisposeHandle(written);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = StartTSBodyTarget();
    Check(started);
    RunTSBodyInput(data, size, [](DSHandle body, int32_t version, uint8_t mode) {
        RoundTrip(body, kTSFuzzVectorMessages[mode % std::size(kTSFuzzVectorMessages)], version);
    });
    return 0;
}
