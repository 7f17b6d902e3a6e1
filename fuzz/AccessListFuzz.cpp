// Compiles arbitrary text lists as TCP or VI access lists and queries them.
// Input: a mode byte (bit 0: VI list, bit 1: paranoid), then entries, each
// a length byte and that many bytes (the last one cut at the end). Every
// compiled entry keeps the validator's flags; an invalid entry never
// carries the allow bit. TCP lists holding host or domain entries are not
// queried, so that no input waits for the resolver.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringCPStr.h"
#include "server/base/TcpAccessList.h"
#include "server/base/VIAccessList.h"

namespace {

// The list's bytes are laid out in one pass: appending member by member
// walks the list each time, which is quadratic in the entries.
CPStrHandle ListOf(uint8_t const* data, size_t size) {
    std::vector<uint8_t> bytes(sizeof(int32_t));
    int32_t count = 0;
    for (size_t i = 0; i < size; ++count) {
        size_t const n = data[i] < size - i - 1 ? data[i] : size - i - 1;
        bytes.push_back(static_cast<uint8_t>(n));
        bytes.insert(bytes.end(), data + i + 1, data + i + 1 + n);
        i += n + 1;
    }
    std::memcpy(bytes.data(), &count, sizeof count);
    UHandle const list = DSNewHandle(static_cast<uint32_t>(bytes.size()));
    if (list)
        std::memcpy(*list, bytes.data(), bytes.size());
    return reinterpret_cast<CPStrHandle>(list);
}

void Tcp(CPStrHandle text, bool paranoid) {
    TcpAccessList list = nullptr;
    Check(ZBSSpecifyTcpAccess(&list, text) == mgNoErr && list);
    bool resolves = false;
    CPStrCursor member(*text, DSGetHandleSize(reinterpret_cast<UHandle>(text)));
    for (int32_t i = 0; i < (*list)->count; ++i, member.Next()) {
        TcpAccessEntry const e = (*list)->entries[i];
        unsigned char copy[256];
        std::memcpy(copy, member.Member(), member.Member()[0] + 1u);
        unsigned address = 0, mask = 0;
        int flags = 0;
        bool const valid = ZBSValidateTcpAccessEntry(copy, &address, &mask, &flags, nullptr);
        Check(static_cast<uint32_t>(flags) == e.flags && valid == ((e.flags & kAccessKindMask) != kAccessInvalid));
        Check(valid || !(e.flags & (kAccessAllow | kTcpAccessAllowControl)));
        uint32_t const kind = e.flags & kAccessKindMask;
        resolves = resolves || kind == kTcpAccessHost || kind == kTcpAccessDomain;
    }
    if (!resolves)
        for (uint32_t peer : {0u, 0x7F000001u, 0x0A000001u, 0xFFFFFFFFu})
            Check(!ZBSTcpControlAllowed(list, peer, paranoid) || ZBSTcpAccessAllowed(list, peer, paranoid));
    Check(ZBSSpecifyTcpAccess(&list, nullptr) == mgNoErr && !list);
}

void VI(CPStrHandle text) {
    VIAccessList list = nullptr;
    Check(ZBSSpecifyVIAccess(&list, text) == mgNoErr && list);
    for (int32_t i = 0; i < (*list)->count; ++i) {
        VIAccessEntry const& e = (*list)->entries[i];
        Check((e.flags & kAccessKindMask) != kAccessInvalid || !(e.flags & kAccessAllow));
    }
    for (char const* name : {"\x07Main.vi", "\x00", "\x05*?/\\a"}) {
        auto const n = reinterpret_cast<unsigned char*>(const_cast<char*>(name));
        bool const allowed = ZBSVIAccessAllowed(list, n, nullptr);
        Check(!allowed || (*list)->count > 0);
        ZBSVIAccessTimeLimit(list, n, nullptr);
    }
    Check(ZBSSpecifyVIAccess(&list, nullptr) == mgNoErr && !list);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size < 1)
        return 0;
    CPStrHandle const text = ListOf(data + 1, size - 1);
    if (!text)
        return 0;
    if (data[0] & 1)
        VI(text);
    else
        Tcp(text, (data[0] & 2) != 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return 0;
}
