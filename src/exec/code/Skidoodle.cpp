#include "exec/code/Skidoodle.h"

#include "exec/code/VICodePtrs.h"

extern "C" uintptr_t Skidoodle(void* ds, void*, void* element, void*) {
    auto* header = static_cast<DSHeader*>(ds);
    auto* table = header ? static_cast<VICodePtrs*>(header->codePtrs) : nullptr;
    if (!table || !table->run)
        return 0;
    return table->run(header, static_cast<QElement*>(element));
}
