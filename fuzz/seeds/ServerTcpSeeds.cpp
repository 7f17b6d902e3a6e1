// Seeds of the VI-server body reader: scripts of every read over bodies
// the engine's packet writer made (descriptors in both forms with their
// data, strings and paths).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PacketSeedBytes.h"
#include "SeedCorpus.h"
#include "data/core/DataBuiltInTDs.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/message/TSMessage.h"

namespace {

// A message of the VI server: the 16-byte header, then the body.
Bytes Message(int32_t error, uint32_t id, uint32_t uid, Bytes const& body = {}) {
    Bytes out;
    for (uint32_t word : {static_cast<uint32_t>(error), id, uid, static_cast<uint32_t>(body.size())})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(word >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (Bytes const& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Streams a peer sends a server connection, and greetings alone.
void WriteConnectionSeeds(SeedCorpus& corpus) {
    Bytes const greeting = Message(0, 0, 6, {0, 0, 0, 11, 0, 0, 0, 0});
    struct Stream {
        char const* name;
        Bytes bytes;
    } const streams[] = {
        {"ping", Joined({greeting, Message(0, 32, 1)})},
        {"unknown", Joined({greeting, Message(0, 61, 2), Message(0, 11, 3)})},
        {"error-with-detail", Joined({greeting, Message(7, 3, 4, {4, 'b', 'o', 'o', 'm'})})},
        {"release-and-bye", Joined({greeting, Message(0, 60, 0x100000), Message(0, 7, 5), Message(0, 8, 0)})},
        {"request", Joined({greeting, Message(0, 1, 6, {0, 0, 0, 0}), Message(0, 44, 7)})},
        {"credentials", Joined({greeting, Message(0, 54, 8, {0, 0, 0, 2, 'h', 'i'})})},
        {"not-greeting", Message(0, 3, 9)},
        {"large-body", Joined({greeting, Message(0, 1, 10, Bytes(0x10001, 0x5A)), Message(0, 32, 11)})},
        {"oldest-client", Message(0, 0, 6, {0, 0, 0, 4})},
        {"cut-greeting", Message(0, 0, 6, {0, 0})},
        {"greeting-credentials-past-body", Message(0, 0, 6, {0, 0, 0, 9, 0, 0, 0, 9, 'h'})},
        {"greeting-with-error", Message(7, 0, 6, {0, 0, 0, 11, 0, 0, 0, 0})},
        {"cut-credentials", Joined({greeting, Message(0, 54, 8, {0, 0, 0, 9, 'h'})})},
        {"releases", Joined({greeting, Message(0, 34, 0x55), Message(0, 46, 0x56), Message(0, 53, 0x57),
                             Message(0, 60, 0x58), Message(0, 33, 12), Message(0, 44, 13), Message(0, 8, 0)})},
    };
    for (Stream const& s : streams)
        for (uint8_t mode : {0x01, 0x03, 0x07, 0x09, 0x00, 0x13})
            corpus.Add("ServerConnectionFuzz", std::string(s.name) + "-" + std::to_string(mode), {mode}, s.bytes);
    corpus.Add("TSGreetingFuzz", "engine-client", {0, 0, 0, 6, 0, 0, 0, 11, 0, 0, 0, 0});
    corpus.Add("TSGreetingFuzz", "credentials", {0, 0, 0, 6, 0, 0, 0, 9, 0, 0, 0, 2, 'h', 'i'});
    corpus.Add("TSGreetingFuzz", "empty-body", {0, 0, 0, 7});
    corpus.Add("TSGreetingFuzz", "cut-version", {0, 0, 0, 6, 0, 0});
    corpus.Add("TSGreetingFuzz", "credentials-past-body", {0, 0, 0, 6, 0, 0, 0, 9, 0, 0, 0, 9, 'h', 'i'});
    corpus.Add("TSGreetingFuzz", "oldest-client", {0, 0, 0, 6, 0, 0, 0, 4});
    corpus.Add("TSGreetingFuzz", "newer-than-ours", {0, 0, 0, 12, 0, 0, 0, 11, 0, 0, 0, 0});
    // The unique id read as every message id, and one past the table.
    for (uint8_t id = 0; id <= kTSLastMessage + 1; ++id)
        corpus.Add("TSGreetingFuzz", "message-" + std::to_string(id), {0, 0, 0, id, 0, 0, 0, 7});
}

Bytes Seed(Bytes const& script, Bytes const& body) {
    Bytes out{static_cast<uint8_t>(script.size())};
    out.insert(out.end(), script.begin(), script.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

void WriteServerTcpSeeds(SeedCorpus& corpus) {
    WriteConnectionSeeds(corpus);
    char const* const target = "TCPPacketInflateFuzz";
    int32_t number = -7;
    unsigned char const name[] = {5, 'h', 'e', 'l', 'l', 'o'};
    struct Typed {
        char const* name;
        DataBuiltInEntry entry;
        void const* datum;
    } const typed[] = {
        {"int32", kBuiltInInt32, &number},
        {"float64", kBuiltInFloat64, nullptr},
        {"string", kBuiltInString, nullptr},
    };
    double const real = 1.25;
    for (Typed const& t : typed) {
        TDR const td = DataBuiltInTD(t.entry);
        void const* datum = t.entry == kBuiltInFloat64 ? static_cast<void const*>(&real) : t.datum;
        LStr** empty = nullptr;
        if (!datum)
            datum = &empty;
        for (int32_t oldForm : {1, 0}) {
            Bytes const body = PacketBytes([&](TCPServerPacket& p) {
                p.PutTypeDescriptor(td, oldForm);
                p.PutData(datum, td);
            });
            uint8_t const read = oldForm ? 0x0D : 0x0E;
            corpus.Add(target, std::string(t.name) + (oldForm ? "-old" : "-new"), Seed({read}, body));
        }
    }
    corpus.Add(target, "primitives",
               Seed({0x08, 0x09, 0x0A, 0x0B, 0x0F},
                    PacketBytes([&](TCPServerPacket& p) {
                        p.PutLong(11);
                        p.PutWord(2);
                        p.PutPStr(name);
                        p.PutLStrPtr(nullptr);
                        ZBBounds const b{3, 4};
                        p.PutZBBounds(&b);
                    })));
    Point const point{1, 2};
    ZBPoint const plane{3, 4};
    Bytes const points = PacketBytes([&](TCPServerPacket& p) {
        p.PutPoint(&point);
        p.PutZBPoint(&plane);
    });
    corpus.Add(target, "points", Seed({0x1F, 0x2F}, points));
    // The same read through a size given apart: the body's, one byte short of it, and none.
    for (uint8_t const sized : {0x10, 0x30, 0xF0}) {
        Bytes seed = Seed({0x1F, 0x2F}, points);
        seed[0] |= sized;
        corpus.Add(target, "points-sized-" + std::to_string(sized >> 5), seed);
    }
    static char const kPathText[] = "/c/v/a.vi";
    Path_t** path = nullptr;
    if (FTextToPath(kPathText, sizeof kPathText - 1, &path) == mgNoErr) {
        Bytes const flatPath = PacketBytes([&](TCPServerPacket& p) { p.PutPath(path); });
        corpus.Add(target, "path", Seed({0x0C}, flatPath));
        // A path read through a length shorter than its flattened bytes.
        corpus.Add(target, "path-cut", Seed({0x4C}, flatPath));
        FDisposePath(path);
    }
    unsigned char const abc[] = {3, 'a', 'b', 'c'};
    corpus.Add(target, "strings", Seed({0x0A, 0x0B, 0x03},
                                       PacketBytes([&](TCPServerPacket& p) {
                                           p.PutPStr(abc);
                                           p.PutLong(3);
                                           p.PutPStr(abc);
                                       })));
    // Every read past a body of one byte, and the points and bounds read in place.
    corpus.Add(target, "past-the-end", Seed({0x00, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x1C}, {5}));
    corpus.Add(target, "in-place", Seed({0x17, 0x27, 0x07}, points));
    // Descriptors refused: a size word below the header's, a negative count, bytes that are no type.
    corpus.Add(target, "old-descriptor-too-small", Seed({0x0D}, {0, 2, 0, 0}));
    corpus.Add(target, "descriptor-negative", Seed({0x0E}, {0xFF, 0xFF, 0xFF, 0xFF}));
    corpus.Add(target, "descriptor-not-a-type", Seed({0x0E}, {0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A descriptor without its datum, and with a cut one.
    Bytes const int32Type = PacketBytes([](TCPServerPacket& p) { p.PutTypeDescriptor(DataBuiltInTD(kBuiltInInt32), 0); });
    corpus.Add(target, "int32-no-datum", Seed({0x0E}, int32Type));
    corpus.Add(target, "int32-cut-datum", Seed({0x0E}, Concat({int32Type, {0, 7}})));
}
