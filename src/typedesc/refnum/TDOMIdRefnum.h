// The bases of the refnum kinds that name a session class: TDIORefnumImp
// (image sessions, VISA, IVI) and TDUDRefnumImp (the user-defined kinds).
// Refnums of tag kinds are flattened as the resource names of their
// objects and are found again by name when read; the tag-flatten kind also
// carries its class's own data after each name.
#pragma once

#include <cstdint>
#include <type_traits>

#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

class TDIORefnumImp : public TDRefnumImp {
public:
    using TDRefnumImp::TDRefnumImp;

    // Data of 0x06001FFF or older, and of kinds that are no tags, are
    // cookies (TDRefnumImp); else each element is a name, looked up.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // As CmpRefnumRIDos.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;
};

class TDUDRefnumImp : public TDRefnumImp {
public:
    using TDRefnumImp::TDRefnumImp;

    // Cookies, but for tag kinds, whose elements are names looked up (the
    // tag-flatten kind's followed by its class's data), whatever the version.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    bool IsAnyUserDefinedRefKind() const override { return true; }
    // As CmpRefnumRIDos, then 0x4000 for alike identities whose class the
    // object managers mark.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;
};

// Reads count tag refnums: per element an int32 byte count and that many
// name bytes, whose refnum the look-up by name stores in the element's slot
// (data null: the names are only consumed); with class data, the data of
// the class that follows each name goes to the object managers (data null:
// consumed). Stops at the first error, which is left in *err: the reader's
// own (a name length it refuses), the look-up's or the class data's. The
// bytes the reader's input advanced.
int32_t ReadTagRefnumData(TDRefnumImp const& type, BinDataReader* reader, void* data, int32_t count, int32_t* err,
                          bool classData);

// The identity handles of the two families and the identity of kind 0 a
// null refnum handle gives.
struct TDIORefnumFamily {
    template <bool kWritable>
    using RIDo = std::conditional_t<kWritable, TDWIOOMId, TDRIOOMId>;
    static bool Holds(TDImp const&) { return true; }
    template <bool kWritable>
    static RIDo<kWritable> Fallback() {
        return RIDo<kWritable>(0u, nullptr);
    }
};

struct TDUDRefnumFamily {
    template <bool kWritable>
    using RIDo = std::conditional_t<kWritable, TDWUserDefinedRIDo, TDRUserDefinedRIDo>;
    static bool Holds(TDImp const& td) { return td.IsAnyUserDefinedRefKind(); }
    template <bool kWritable>
    static RIDo<kWritable> Fallback() {
        return RIDo<kWritable>(0u, nullptr, nullptr);
    }
};

// The refnum handles of a family: read-only ones hold interned refnum
// descriptors, writable ones private ones; the refnum kind is not tested,
// the family's own test (user-defined kinds) is.
template <class Family, bool kWritable>
class TDOMIdRefnumHandle : public std::conditional_t<kWritable, TDWRefnum, TDRRefnum> {
    using Base = std::conditional_t<kWritable, TDWRefnum, TDRRefnum>;

public:
    TDOMIdRefnumHandle() = default;
    TDOMIdRefnumHandle(TDImpPtr const& td, int32_t keep) : Base(td, keep && td && Family::Holds(*td)) {}

    // The identity of the family, null for another class of identity; for
    // a null handle or a refnum without identity, a new identity of kind 0
    // without names (interned, or private).
    typename Family::template RIDo<kWritable> GetRIDo() const {
        TDROMId const rido = Base::GetRIDo();
        if (!rido.HasRIDo())
            return Family::template Fallback<kWritable>();
        return typename Family::template RIDo<kWritable>(rido.GetTDOMIdImpPtr());
    }
};

using TDRIORefnum = TDOMIdRefnumHandle<TDIORefnumFamily, false>;
using TDWIORefnum = TDOMIdRefnumHandle<TDIORefnumFamily, true>;
using TDRUDRefnum = TDOMIdRefnumHandle<TDUDRefnumFamily, false>;
using TDWUDRefnum = TDOMIdRefnumHandle<TDUDRefnumFamily, true>;
