// The link object of a VI's front-panel or diagram heap ('HEAP' of the heap
// kind, such as 'FPHP'). It shares the VI's identity and stands for the VI's
// link object in purges and error reports.
#pragma once

#include <cstdint>

#include "linker/linkclass/VIPartLinkObj.h"
#include "manager/report/FourCharCode.h"

class VILinkObj;
class VirtualInstrument;

inline constexpr uint32_t kPanelHeapKind = FourCharCode("FPHP");

class HeapLinkObj : public VIPartLinkObj {
public:
    // Marked as being removed when the VI's link object is; recalculation
    // pending when the VI has none yet and holds its bad state back.
    HeapLinkObj(uint32_t typeCode, void* heap, LinkIdentity const& id);
    ~HeapLinkObj() override = default;

    // 'HEAP', the heap kind and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    // 'HEAP' and the heap kind.
    bool Is(uint32_t code) const override;
    uint32_t GetType() const override { return m_typeCode; }
    MgErr FinishPartialLoad(LoadState* ls) override;

    void* GetHeap() const { return m_heap; }
    // The VI whose heap it is (the owner in the heap's record).
    VirtualInstrument* GetVI() const override;

private:
    uint32_t m_typeCode;
    void* m_heap;
};

// Error 1 and null when a link object of the type code (0: 'HEAP') and
// identity exists; otherwise the new object completed without a load state
// (null with the completion error when that fails).
HeapLinkObj* NewHeapLinkObj(MgErr* err, void* heap, uint32_t typeCode, LinkIdentity const& id);
// The object of the identity (type code 0: 'HEAP'); null when none.
HeapLinkObj* FindHeapLinkObjByIdentity(LinkIdentity const& id, uint32_t typeCode = 0);
// The owner of a front-panel heap; null for a heap without a record.
VirtualInstrument* HeapOwnerVI(void* heap);
// The object of the identity of the heap's VI, of the heap's kind, that
// holds exactly this heap; null when none.
HeapLinkObj* FindHeapLinkObj(void* heap);
