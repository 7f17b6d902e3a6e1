// Reads arbitrary bodies as a remote VI server's reply to one fixed call:
// the connectors an int32 input, then an int32, a string and an int32
// output, of which the mask byte wires some. Input: the peer version (byte
// 0 % 4 of 5, 8, 9, 11), the mask (byte 1: bit i wires output i + 1), then
// the body. Nothing is read past the body, the input and the unwired
// outputs are never written, and a reply that fails writes no output at
// all.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DataFuzzSupport.h"
#include "XmlFuzzTypes.h"
#include "data/mutation/TypeMutation.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "manager/app/ZBCodeABI.h"
#include "server/tcp/client/CliCallReplyReader.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

constexpr int32_t kVersions[] = {5, 8, 9, 11};
constexpr int32_t kConnectors = 4;
constexpr int32_t kSentinel = 0x5A5A5A5A;

bool Start() {
    InstallTypeMutationServices();
    return StartDataTarget() == 0;
}

TDR const& Pane() {
    using xmlfuzz::Desc;
    static TDR const pane = [] {
        xmlfuzz::Flat const flat = Desc(kFunctionCode, {{0, kConnectors, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0},
                                                         xmlfuzz::kI32, xmlfuzz::kI32, xmlfuzz::kString,
                                                         xmlfuzz::kI32});
        return TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0x08208002);
    }();
    return pane;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    Check(started && !Pane().IsEmpty());
    if (size < 2 || size > 0x10000)
        return 0;
    int32_t const version = kVersions[data[0] % 4];
    uint8_t const mask = data[1];
    size_t const n = size - 2;
    // Exactly the body's bytes, so that a read past them is caught.
    DSHandle body = DSNewHandle(static_cast<uint32_t>(n));
    if (!body)
        return 0;
    if (n)
        std::memcpy(*body, data + 2, n);

    int32_t input = kSentinel, first = kSentinel, last = kSentinel;
    LStr** text = nullptr;
    void* const slots[kConnectors] = {&input, &first, &text, &last};
    alignas(ParamTable) unsigned char bytes[ParamTableSize(kConnectors)] = {};
    auto* const table = reinterpret_cast<ParamTable*>(bytes);
    table->tag = kParamTableTag;
    for (int32_t i = 0; i < kConnectors; ++i) {
        bool const wired = i == 0 || (mask & (1u << (i - 1)));
        TableTerminal(table, i)->value = slots[i];
        TableTerminal(table, i)->flags = wired ? 4u : kTermUnwired;
    }
    TCPPacketInflateHelper r(nullptr, body);
    MgErr const err = CliReadVICallParams(r, version, Pane(), table, nullptr);
    Check(r.Offset() >= 0 && r.Offset() <= r.Size());
    Check(input == kSentinel);
    Check((mask & 1) || first == kSentinel);
    Check((mask & 2) || text == nullptr);
    Check((mask & 4) || last == kSentinel);
    if (err != mgNoErr && err != mFullErr)
        Check(first == kSentinel && text == nullptr && last == kSentinel);
    r.SetOffset(r.Size());
    if (text)
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    DSDisposeHandle(body);
    return 0;
}
