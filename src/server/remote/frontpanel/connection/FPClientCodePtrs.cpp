/*
 * Keeps one filled table of code procedures as a pattern and copies it into each client data
 * space, filling the pattern first if that has not happened yet.
 */
#include "server/remote/frontpanel/connection/FPClientCodePtrs.h"

#include <cstring>

#include "exec/code/VICodeTables.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/memory/MemoryManager.h"

VICodePtrs gVIFPClientCodePtrs{};

void FillFPClientCodePtrs() {
    std::memset(static_cast<void*>(&gVIFPClientCodePtrs), 0, sizeof gVIFPClientCodePtrs);
    // The helper fills whatever table a data space header points to, so a temporary header is
    // aimed at the global one.
    DSHeader holder{};
    holder.codePtrs = &gVIFPClientCodePtrs;
    VINormalInitCProcsHelper(&holder);
}

void SetFPClientCodePtrs(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return;
    if (!gVIFPClientCodePtrs.run)
        FillFPClientCodePtrs();
    // An existing table is overwritten in place; one is allocated only when the header has none,
    // and failure leaves it without.
    if (!h->codePtrs && !(h->codePtrs = DSNewPClr(sizeof(VICodePtrs))))
        return;
    std::memcpy(h->codePtrs, &gVIFPClientCodePtrs, sizeof gVIFPClientCodePtrs);
}
