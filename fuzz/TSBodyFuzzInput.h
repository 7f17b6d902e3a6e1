// The input of the VI-server body targets: byte 0 picks the peer version
// (% 4 of 5, 8, 9, 11), byte 1 is the target's own, the rest is the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DataFuzzSupport.h"
#include "data/mutation/TypeMutation.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"
#include "typedesc/builtin/TDTable.h"

inline constexpr int32_t kTSFuzzVersions[] = {5, 8, 9, 11};
// The property and method requests whose bodies carry a parameter vector.
inline constexpr uint32_t kTSFuzzVectorMessages[] = {1, 2, 22, 36, 40, 47, 5, 6, 24, 38, 42, 49, 58};

// The data targets' start, the class ids and classes that requests name,
// and the built-in descriptors.
inline bool StartTSBodyTarget() {
    InstallTypeMutationServices();
    if (StartDataTarget() != 0)
        return false;
    InstallClassIDMapServices();
    InstallZBObjClassServices();
    return InitTDTable() == mgNoErr;
}

// read(body, version, byte 1) with a handle of exactly the body's bytes, so
// that a read past them is caught; inputs of fewer than 2 bytes or more
// than 64 KiB are passed over.
template <class Read>
void RunTSBodyInput(uint8_t const* data, size_t size, Read const& read) {
    if (size < 2 || size > 0x10000)
        return;
    size_t const n = size - 2;
    DSHandle body = DSNewHandle(static_cast<uint32_t>(n));
    if (!body)
        return;
    if (n)
        std::memcpy(*body, data + 2, n);
    read(body, kTSFuzzVersions[data[0] % 4], data[1]);
    DSDisposeHandle(body);
}

// What read(reader) answers, the reader walked over the whole body; its
// offset never leaves the body.
template <class Read>
auto ReadWholeBody(DSHandle body, Read const& read) {
    TCPPacketInflateHelper r(nullptr, body);
    auto const result = read(r);
    Check(r.Offset() >= 0 && r.Offset() <= r.Size());
    r.SetOffset(r.Size());
    return result;
}
