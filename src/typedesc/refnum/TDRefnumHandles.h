// The refnum factories, which build the descriptor of a refnum kind from an
// identity, and the handles on refnum descriptors of any kind: TDRRefnum
// holds an interned one, TDWRefnum a private one that may still change.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class ZBContext;

// A new private descriptor of the kind's class carrying the identity that
// NewRIDoFromFlat builds of the flat identity at flat within [flat, end);
// null when no identity is built or the class of its kind is not built from
// flat identities.
TDImpPtr ConstructRefnumFromRIDo(unsigned char const* flat, unsigned char const* end, ZBContext* context,
                                 uint32_t version);
// A new private descriptor of the kind's class sharing the handle's
// identity; null, reported, for a kind whose class is not built from
// identity handles, and null for a null handle.
TDImpPtr ConstructRefnumFromTDROMId(TDROMId const& rido);

class TDRRefnum : public TDRConst {
public:
    TDRRefnum() = default;
    // Holds an interned refnum descriptor when keep is nonzero, else null.
    TDRRefnum(TDImpPtr const& td, int32_t keep) : TDRConst(td, keep && td && td->IsRefnum()) {}
    TDRRefnum(TDImpPtr const& td, int32_t keep, int32_t) : TDRRefnum(td, keep) {}
    // The interned descriptor of the identity's kind; null for a null handle.
    explicit TDRRefnum(TDROMId const& rido);
    // The interned descriptor of the flat identity at flat within [flat,
    // end); an old VISA or IVI identity (kinds 6 and 10) of data older than
    // 0x08002126 is converted first (TDConvertedRIDo).
    TDRRefnum(unsigned char const* flat, unsigned char const* end, ZBContext* context, uint32_t version);

    // The descriptor's identity; null without one.
    TDROMIdConst GetRIDo() const;
    // 35 for a null handle or a descriptor without identity.
    int32_t GetRIDoKind() const { return m_imp ? m_imp->GetRIDoKind() : kNoRIDoKind; }
};

class TDWRefnum : public TDW {
public:
    TDWRefnum() = default;
    // Holds a private refnum descriptor when keep is nonzero, else null.
    TDWRefnum(TDImpPtr const& td, int32_t keep) : TDW(td, keep && td && td->IsRefnum()) {}
    TDWRefnum(TDImpPtr const& td, int32_t keep, int32_t) : TDWRefnum(td, keep) {}
    explicit TDWRefnum(TDROMId const& rido);
    // ConstructRefnumFromRIDo, old forms not converted.
    TDWRefnum(unsigned char const* flat, unsigned char const* end, ZBContext* context, uint32_t version);

    // A writable handle on the descriptor's identity, so that changes through
    // it change the descriptor; an interned identity is first replaced in the
    // descriptor by a private copy. Null without identity.
    TDWOMId GetRIDo() const;
    // TDRefnumImp::SetRIDo with the handle's identity: 0, or 1 for another
    // kind; 42 for a null refnum handle.
    MgErr SetRIDo(TDROMId const& rido);
    int32_t GetRIDoKind() const { return m_imp ? m_imp->GetRIDoKind() : kNoRIDoKind; }
};
