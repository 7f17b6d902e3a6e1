// The handles of the blocks: read-only ones (TDR...) hold interned
// descriptors, writable ones (TDW...) private ones, each only of its level's
// kind. TDRSizedBlock and TDWSizedBlock hold plain and aligned blocks;
// TDRBlockContainer and TDWBlockContainer type, void and repeated blocks,
// whose element the single-container operations read and set.
#pragma once

#include <cstdint>

#include "typedesc/container/TDBlock.h"
#include "typedesc/container/TDBlockContainer.h"
#include "typedesc/container/TDContainerHandles.h"
#include "typedesc/core/descriptor/TDKindHandles.h"

// ---- sized blocks

// The size both sized-block handles read; 0xFFFFFFFF for a null handle.
template <class Base>
class TDSizedBlockReads : public TDContainerLevel<Base, TDSizedBlockImp> {
public:
    using TDContainerLevel<Base, TDSizedBlockImp>::TDContainerLevel;

    uint32_t GetSize() const { return this->Imp() ? this->Imp()->GetSize() : UINT32_MAX; }
};

using TDRSizedBlock = TDSizedBlockReads<TDRConst>;

class TDWSizedBlock : public TDSizedBlockReads<TDW> {
public:
    using TDSizedBlockReads::TDSizedBlockReads;

    // 42 for a null handle.
    MgErr SetSize(uint32_t size);
};

// The alignment both aligned-block handles read, and the type- and
// void-block handles; 0 for a null handle.
template <class Base, class ImpClass>
class TDAlignmentReads : public TDContainerLevel<Base, ImpClass> {
public:
    using TDContainerLevel<Base, ImpClass>::TDContainerLevel;

    uint16_t GetAlignment() const { return this->Imp() ? static_cast<uint16_t>(this->Imp()->GetAlignment(0)) : 0; }
};

// The alignment setter of the writable handles; 42 for a null handle.
template <class Base, class ImpClass>
class TDAlignmentWrites : public TDAlignmentReads<Base, ImpClass> {
public:
    using TDAlignmentReads<Base, ImpClass>::TDAlignmentReads;

    MgErr SetAlignment(uint16_t alignment) {
        if (!this->Imp())
            return bogusError;
        this->Imp()->SetAlignment(alignment);
        return mgNoErr;
    }
};

// A plain block, size 0 when new.
using TDBlockKind = TDLeafKind<TDBlockImp, TDRSizedBlock, TDWSizedBlock>;
using TDRBlock = TDRKind<TDBlockKind>;
using TDWBlock = TDWKind<TDBlockKind>;

// An aligned block: size 0 and alignment 1 when new, or of a shape.
struct TDAlignedBlockKind : TDLeafKind<TDAlignedBlockImp, TDAlignmentReads<TDRSizedBlock, TDAlignedBlockImp>,
                                       TDAlignmentWrites<TDWSizedBlock, TDAlignedBlockImp>> {
    using Field = TDBlockShape;
};
using TDRAlignedBlock = TDRKind<TDAlignedBlockKind>;
using TDWAlignedBlock = TDWKind<TDAlignedBlockKind>;

// ---- type, void and repeated blocks

using TDRBlockContainer = TDContainerLevel<TDRSingleContainer, TDBlockContainerImp>;
using TDWBlockContainer = TDContainerLevel<TDWSingleContainer, TDBlockContainerImp>;

// Type and void blocks are new without an element, or built from an element
// and a name.
template <class Imp>
struct TDElementBlockKind : TDLeafKind<Imp, TDAlignmentReads<TDRBlockContainer, Imp>,
                                       TDAlignmentWrites<TDWBlockContainer, Imp>> {
    static constexpr bool kElementConstructor = true;
};
using TDRTypeBlock = TDRKind<TDElementBlockKind<TDTypeBlockImp>>;
using TDWTypeBlock = TDWKind<TDElementBlockKind<TDTypeBlockImp>>;
using TDRVoidBlock = TDRKind<TDElementBlockKind<TDVoidBlockImp>>;
using TDWVoidBlock = TDWKind<TDElementBlockKind<TDVoidBlockImp>>;

// The count both repeated-block handles read; 0 for a null handle.
template <class Base>
class TDRepeatedBlockReads : public TDContainerLevel<Base, TDRepeatedBlockImp> {
public:
    using TDContainerLevel<Base, TDRepeatedBlockImp>::TDContainerLevel;

    uint32_t GetCount() const { return this->Imp() ? this->Imp()->GetCount() : 0; }
};

class TDWRepeatedBlockBase : public TDRepeatedBlockReads<TDWBlockContainer> {
public:
    using TDRepeatedBlockReads::TDRepeatedBlockReads;

    // 42 for a null handle.
    MgErr SetCount(uint32_t count);
};

// A repeated block, count 0 without an element when new.
using TDRepeatedBlockKind =
    TDLeafKind<TDRepeatedBlockImp, TDRepeatedBlockReads<TDRBlockContainer>, TDWRepeatedBlockBase>;
using TDRRepeatedBlock = TDRKind<TDRepeatedBlockKind>;
using TDWRepeatedBlock = TDWKind<TDRepeatedBlockKind>;
