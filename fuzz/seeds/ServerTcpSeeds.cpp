// Seeds of the VI-server body reader: scripts of every read over bodies
// the engine's packet writer made (descriptors in both forms with their
// data, strings and paths).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "data/core/DataBuiltInTDs.h"
#include "server/tcp/TCPServerPacket.h"

namespace {

Bytes Written(std::function<void(TCPServerPacket&)> const& body) {
    TCPServerPacket packet;
    body(packet);
    if (packet.AllocatePacket())
        return {};
    body(packet);
    int32_t const size = packet.GetSize();
    unsigned char* const data = packet.ReleasePacket();
    Bytes out(data, data + size);
    DSDisposePtr(data);
    return out;
}

Bytes Seed(Bytes const& script, Bytes const& body) {
    Bytes out{static_cast<uint8_t>(script.size())};
    out.insert(out.end(), script.begin(), script.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

void WriteServerTcpSeeds(SeedCorpus& corpus) {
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
            Bytes const body = Written([&](TCPServerPacket& p) {
                p.PutTypeDescriptor(td, oldForm);
                p.PutData(datum, td);
            });
            uint8_t const read = oldForm ? 0x0D : 0x0E;
            corpus.Add(target, std::string(t.name) + (oldForm ? "-old" : "-new"), Seed({read}, body));
        }
    }
    corpus.Add(target, "primitives",
               Seed({0x08, 0x09, 0x0A, 0x0B, 0x0F},
                    Written([&](TCPServerPacket& p) {
                        p.PutLong(11);
                        p.PutWord(2);
                        p.PutPStr(name);
                        p.PutLStrPtr(nullptr);
                        ZBBounds const b{3, 4};
                        p.PutZBBounds(&b);
                    })));
}
