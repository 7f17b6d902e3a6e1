// The context of the host-target fuzz targets that run the real
// establishing: a valid context, and machine access lists that admit the
// loopback host or refuse it.
#pragma once

#include <cstring>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "server/base/TcpAccessList.h"

namespace rtfuzz {

// A compiled machine access list of one entry.
inline UHandle AccessList(char const* entry) {
    size_t const n = std::strlen(entry);
    std::vector<uint8_t> text(4 + 1 + n, 0);
    SetALong(text.data(), 1);
    text[4] = static_cast<uint8_t>(n);
    std::memcpy(text.data() + 5, entry, n);
    UHandle h = nullptr;
    if (DSNewHandleFromPtr(text.data(), &h, static_cast<int32_t>(text.size())) != mgNoErr)
        return nullptr;
    UHandle list = nullptr;
    MgErr const err = ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(&list), reinterpret_cast<CPStr**>(h));
    DSDisposeHandle(h);
    return err ? nullptr : list;
}

// A context of its own, held for the life of the process.
inline ZBContext* NewFuzzContext() {
    ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
    auto* const context =
        new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), binding, 0, 0, nullptr);
    context->AddRef();
    return context;
}

}  // namespace rtfuzz
