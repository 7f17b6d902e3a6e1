// Reads arbitrary bodies as property and method requests of every peer
// version, as the server does; a vector that reads is written again by the
// client's writer for the same peer, prefix and message, and read back by
// the server. Wherever the client lays out such a request as the server
// reads it and the second read succeeds, every read has as many entries and
// from the second write on the bytes do not change. Input: as TSParamVectorFuzz
// (byte 0 % 4 the version of 5, 8, 9, 11; byte 1 % the vector messages;
// then the body).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "FuzzSupport.h"
#include "TSBodyFuzzInput.h"
#include "server/tcp/client/CliParamVector.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/message/TSParamVector.h"
#include "server/tcp/message/TSVectorPrefix.h"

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

// The client's body for the request, in a handle the size of its bytes: the
// writer lays a body out by its message, so it writes the header too.
DSHandle Write(ReadRequest& in, uint32_t msg, int32_t version) {
    bool const isMethod = TSIsMethodVectorMessage(msg);
    TCPServerParamPacket packet;
    Check(CliFlattenParamVector(version, isMethod ? kCliMethodCall : kCliPropVector, packet, in.prefix.ref,
                                in.prefix.classId, in.prefix.selector, static_cast<uint32_t>(in.prefix.methodExtra),
                                static_cast<uint32_t>(in.vector.Count()), in.vector.Records(), &in.options, msg,
                                0) == mgNoErr);
    Check(packet.Offset() == packet.GetSize());
    int32_t const size = packet.GetSize() - static_cast<int32_t>(kTSHeaderSize);
    Check(size >= 0);
    unsigned char* const bytes = packet.ReleasePacket();
    DSHandle h = DSNewHandle(static_cast<uint32_t>(size));
    if (h && size)
        std::memcpy(*h, bytes + kTSHeaderSize, static_cast<size_t>(size));
    DSDisposePtr(bytes);
    return h;
}

// Whether the client lays the request out as the server read it. No client
// sends what differs: a method with a negative selector toward a peer above
// 8 carries its method id, which only the plug-in messages' reader takes; the
// plug-in container (class 71) carries extra words, read likewise only there;
// the application's class is never sent in another family's message (and
// then, toward peers up to 9, neither its reference), nor a VI's class toward
// peers up to 8, whose readers of other families always take a class.
bool ClientWritesWhatWasRead(uint32_t msg, int32_t version, TSVectorPrefix const& prefix) {
    bool const plugIn = TSVectorHasExternalTypes(msg);
    if (TSIsMethodVectorMessage(msg) && !plugIn && version > 8 && prefix.selector < 0)
        return false;
    if (msg == 1 || msg == 5)
        return true;
    if (prefix.classId == 71 && !plugIn)
        return false;
    bool const viMessage = msg == 2 || msg == 6;
    return prefix.classId != 1 &&
           (viMessage || version > 8 || !ZBObjClassIsA(static_cast<uint16_t>(prefix.classId), 2));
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
    // A set without datum bytes keeps its zero-filled value, which not every
    // type writes as bytes its reader takes (an enumeration without items,
    // a refnum, a substring): such a request need not read back, and its
    // bytes settle only from the second write on.
    if (!err && ClientWritesWhatWasRead(msg, version, first.prefix)) {
        Check(second.vector.Count() == first.vector.Count());
        DSHandle const again = Write(second, msg, version);
        if (again) {
            ReadRequest third;
            Check(Read(again, msg, version, &third) == mgNoErr);
            Check(third.vector.Count() == first.vector.Count());
            DSHandle const last = Write(third, msg, version);
            if (last) {
                Check(Bytes(last) == Bytes(again));
                DSDisposeHandle(last);
            }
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
