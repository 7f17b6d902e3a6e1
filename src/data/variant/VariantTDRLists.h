// The pieces shared by the exported type-data queries and modifications:
// type variants (variants that stand for the type they hold), the narrowing
// of their types to typed handles, and the caller's one-dimensional list
// handles (an int32 count, then the elements, each aligned for its built-in
// element type).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "data/variant/ZbVariant.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// The built-in element types of the lists.
enum VariantTDRListEntry : int32_t {
    kTDRListInt16 = 2,
    kTDRListString = 15,
    kTDRListVariant = 684,
    kTDRListTypedef = 685,
    kTDRListInt32 = 686,
    kTDRListUnit = 687
};

extern "C" {

// The typedef record (built-in type 685).
struct VariantTDRTypedefRec {
    LStrHandle qualifiedName;  // "TypedefQualifiedName": the segments joined by ':'
    uint32_t timestamp;        // "Timestamp"
};

// A unit record (built-in type 687).
struct VariantTDRUnitRec {
    int16_t unitType;  // "UnitType": the base-unit code
    int16_t unitExp;   // "UnitExp"
};

}  // extern "C"

// The entry of the built-in type table; empty while there is none.
TDR VariantTDRBuiltInTD(int32_t entry);

// The type the variant stands for: void when it is null or holds no type;
// empty without the built-in table.
TDR TypeOfTypeVariant(ZbVariant const* variant);
// Reports the type into the output variant: it holds the type's default
// value afterwards, or is destroyed and nulled for the void type; 42 for an
// empty handle.
MgErr ReportTypeIntoVariant(TDR const& td, ZbVariant** out);
MgErr ReportVoidIntoVariant(ZbVariant** out);

// The typed handle of the source: 42 for no descriptor or a null
// destination; else the destination holds the source when it is of T's kind
// (0) or nothing (1).
template <class T>
MgErr GetTypedHandle(TDImpPtr const& src, T* dst) {
    if (!src || !dst)
        return bogusError;
    if constexpr (std::is_constructible_v<T, TDImpPtr const&, int32_t>)
        *dst = T(src, 1);
    else
        *dst = T(TDR(src, 1), 1);
    return dst->IsEmpty() ? mgArgErr : mgNoErr;
}

// Gives a caller's list variable that holds no handle a new empty list
// (count 0); 1 for a null variable, 2 when memory is short.
MgErr PrepareListVariable(UHandle* var);

// A list in the caller's handle, walked with the layout of its built-in
// element type. The holder never owns the handle.
template <class T>
class ZbArrayHandle {
public:
    ZbArrayHandle(UHandle handle, VariantTDRListEntry element)
        : m_handle(handle), m_eltTD(VariantTDRBuiltInTD(element)) {
        int32_t const size = m_eltTD.DataSizeCore(0);
        m_first = m_eltTD.AlignDatumCore(static_cast<int32_t>(sizeof(int32_t)), 0);
        m_stride = m_eltTD.AlignDatumCore(m_first + size, 0) - m_first;
        m_laidOut = size == static_cast<int32_t>(sizeof(T)) && m_stride >= size;
    }
    ZbArrayHandle(ZbArrayHandle const&) = delete;
    ZbArrayHandle& operator=(ZbArrayHandle const&) = delete;

    // The count, limited to the elements the block really holds.
    int32_t Count() const {
        int32_t const size = Usable() ? DSGetHandleSize(m_handle) : 0;
        if (size < static_cast<int32_t>(sizeof(int32_t)))
            return 0;
        int32_t count = 0;
        std::memcpy(&count, *m_handle, sizeof count);
        int32_t const fit = size < m_first ? 0 : (size - m_first) / m_stride;
        return std::clamp(count, 0, fit);
    }
    // Element i (below Count()).
    T* At(int32_t i) const { return reinterpret_cast<T*>(*m_handle + Offset(i)); }
    // The element's offset from the start of the block.
    int32_t Offset(int32_t i) const { return m_first + i * m_stride; }

    // Sizes the block for n elements, zero-fills what the array grew by and
    // writes n as the count: 2 without a handle or block, 42 without the
    // element type; elements cut off are left as they are.
    MgErr Resize(uint32_t n) {
        if (!m_handle || !*m_handle)
            return mFullErr;
        if (!m_laidOut)
            return bogusError;
        if (n > static_cast<uint32_t>((INT32_MAX - m_first) / m_stride))
            return mFullErr;
        auto const count = static_cast<int32_t>(n);
        int32_t const oldEnd = BlockSize(Count());
        int32_t const newEnd = BlockSize(count);
        if (MgErr const err = DSSetHandleSize(m_handle, static_cast<uint32_t>(newEnd)))
            return err;
        if (newEnd > oldEnd)
            std::memset(*m_handle + oldEnd, 0, static_cast<size_t>(newEnd - oldEnd));
        std::memcpy(*m_handle, &count, sizeof count);
        return mgNoErr;
    }

private:
    bool Usable() const { return m_handle && *m_handle && m_laidOut; }
    int32_t BlockSize(int32_t n) const { return n ? Offset(n) : static_cast<int32_t>(sizeof(int32_t)); }

    UHandle m_handle;
    TDR m_eltTD;
    int32_t m_first = 0;
    int32_t m_stride = 0;
    bool m_laidOut = false;
};

// Destroys every non-null variant of the list and nulls its element; the
// count stays.
void DisposeZbVariantPtrs(ZbArrayHandle<ZbVariant*>* list);
// Disposes every non-null string handle of the list and nulls its element.
void DisposeLStrHandles(ZbArrayHandle<LStr**>* list);
// Resizes the list, first releasing what the elements past n own.
MgErr ResizeReleasing(ZbArrayHandle<ZbVariant*>* list, uint32_t n);
MgErr ResizeReleasing(ZbArrayHandle<LStr**>* list, uint32_t n);

// The text of a caller's string handle, checked against its block: false
// for a count the block does not hold. A null handle is the empty text.
bool LStrHandleText(LStrHandle h, unsigned char const** text, int32_t* length);
