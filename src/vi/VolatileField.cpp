#include "vi/VolatileField.h"

#include "manager/format/PrintfEntry.h"

void ParentRec::PrintFieldInfo(LStrHandle text, unsigned char const* label) const {
    if (label)
        LStrPrintfAppend(text, reinterpret_cast<unsigned char const*>("%s:\\n"), label);
    // The printf engine decodes the backslash codes; the heap is
    // pointer-sized here and printed whole, as 64 bits.
    LStrPrintfAppend(text, reinterpret_cast<unsigned char const*>("\\tmParentHeap = 0x%llx\\n\\tmParentObj = 0x%lx\\n"),
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(mParentHeap)),
                     static_cast<uint32_t>(mParentObj));
}
