// The refnum kinds of the event system: the event-callback refnum (27),
// whose identity is an I/O identity of the class "Event Callback", and the
// event-registration refnum (23), whose identity lists the registered events
// and whose saved form gives the writer the events' types first. Each class
// has its handle pair TDR<Name>Refnum and TDW<Name>Refnum.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDEventRegRIDo.h"
#include "typedesc/refnum/TDOMIdRefnum.h"

class ZBContext;

class TDCallbackRefnumImp final : public TDRefnumImp {
public:
    static constexpr RIDoKind kRefnumKind = 27;
    static constexpr char kIOClass[] = "Event Callback";

    // A new identity of the kind and the class "Event Callback".
    TDCallbackRefnumImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    TDCallbackRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDRefnumImp(rido, name, typedefAttr) {}
    // The attributes of the whole flat descriptor and the I/O identity at 4
    // behind its wrappers.
    TDCallbackRefnumImp(TDIter flat, ZBContext* context, uint32_t version);

    // A new private descriptor of the whole flat descriptor when behind its
    // wrappers it is a refnum of the kind whose identity builds; else null.
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t version);
    static TDImpPtr Default();
    static bool Holds(TDImp const& td) { return td.IsCallbackRef(); }

    TDImpPtr NewInstance() const override { return Default(); }
    bool IsCallbackRef() const override { return true; }
    // As CmpRefnumRIDos.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;
};

class TDEventRegRefnumImp final : public TDRefnumImp {
public:
    static constexpr RIDoKind kRefnumKind = kEventRegRIDoKind;

    // A new identity without events.
    TDEventRegRefnumImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    TDEventRegRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDRefnumImp(rido, name, typedefAttr) {}
    // The attributes of the whole flat descriptor and the event-registration
    // identity at 4 behind its wrappers.
    TDEventRegRefnumImp(TDIter flat, ZBContext* context, uint32_t version);

    static TDImpPtr NewFromFlat(TDIter flat, ZBContext* context, uint32_t version);
    static TDImpPtr Default();
    static bool Holds(TDImp const& td) { return td.IsEventRegRef(); }

    TDImpPtr NewInstance() const override { return Default(); }
    // The events' types first, then, when they went, the refnum's record.
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    bool IsEventRegRef() const override { return true; }
    // 0x100 without identities, 0 for one identity; else the identities
    // compared with flag word 8 when the options have 0x2, else with 0.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;
};

// The identity handles of the two kinds and what a null refnum handle gives.
struct TDCallbackRefnumFamily : TDIORefnumFamily {
    static bool Holds(TDImp const& td) { return TDCallbackRefnumImp::Holds(td); }
};

struct TDEventRegRefnumFamily {
    template <bool kWritable>
    using RIDo = std::conditional_t<kWritable, TDWEventRegRIDo, TDREventRegRIDo>;
    static bool Holds(TDImp const& td) { return TDEventRegRefnumImp::Holds(td); }
    template <bool kWritable>
    static RIDo<kWritable> Fallback() {
        return RIDo<kWritable>(TDOMIdImpPtr());
    }
};

// The handles of the class Imp: read-only ones intern what they build,
// writable ones keep it private.
template <class Imp, class Family, bool kWritable>
class TDEventRefnumHandle : public TDOMIdRefnumHandle<Family, kWritable> {
    using Base = TDOMIdRefnumHandle<Family, kWritable>;
    static constexpr bool kEventReg = std::is_same_v<Imp, TDEventRegRefnumImp>;

public:
    // The interned, or a new private, default callback descriptor.
    TDEventRefnumHandle()
        requires(!kEventReg)
        : Base(Finish(Imp::Default()), 1) {}
    // A descriptor without events, named by the text: read-only, an empty
    // text is no name; writable, a name of length 0. Null is no name.
    explicit TDEventRefnumHandle(unsigned char const* name)
        requires kEventReg
        : Base(Finish(TDImpPtr(new (std::nothrow) Imp(NameOf(name), gNullTypedefImpPtr))), 1) {}
    // Holds td when keep is nonzero, td is of the kind and, read-only,
    // interned or, writable, private; else null.
    TDEventRefnumHandle(TDImpPtr const& td, int32_t keep) : Base(td, keep) {}
    // Null when the flat data are not a refnum of the kind.
    TDEventRefnumHandle(TDIter flat, uint32_t version)
        requires(!kEventReg)
        : Base(Finish(Imp::NewFromFlat(flat, version)), 1) {}
    TDEventRefnumHandle(TDIter flat, ZBContext* context, uint32_t version)
        requires kEventReg
        : Base(Finish(Imp::NewFromFlat(flat, context, version)), 1) {}
    TDEventRefnumHandle(TDEventRefnumHandle const&) = default;
    TDEventRefnumHandle& operator=(TDEventRefnumHandle const&) = default;
    // A private copy of the read-only handle's descriptor; null stays null.
    explicit TDEventRefnumHandle(TDEventRefnumHandle<Imp, Family, false> const& r)
        requires kWritable
        : Base(r.GetTDImpPtr() ? CloneTD(r.GetTDImpPtr().get()) : TDImpPtr(), 1) {}

    // A writable handle on a private copy; null for a null handle.
    TDEventRefnumHandle<Imp, Family, true> CloneTDW() const
        requires(!kWritable)
    {
        return TDEventRefnumHandle<Imp, Family, true>(*this);
    }

private:
    static TDImpPtr Finish(TDImpPtr const& fresh) { return kWritable || !fresh ? fresh : CheckInTD(fresh.get()); }
    static TDNameImpPtr NameOf(unsigned char const* name) {
        if (!name || (!kWritable && !*name))
            return gNullNameImpPtr;
        auto const length = static_cast<int32_t>(std::strlen(reinterpret_cast<char const*>(name)));
        return TDNameImpPtr(new (std::nothrow) TDNameImp(name, length));
    }
};

using TDRCallbackRefnum = TDEventRefnumHandle<TDCallbackRefnumImp, TDCallbackRefnumFamily, false>;
using TDWCallbackRefnum = TDEventRefnumHandle<TDCallbackRefnumImp, TDCallbackRefnumFamily, true>;
using TDREventRegRefnum = TDEventRefnumHandle<TDEventRegRefnumImp, TDEventRegRefnumFamily, false>;
using TDWEventRegRefnum = TDEventRefnumHandle<TDEventRegRefnumImp, TDEventRegRefnumFamily, true>;

// Enters the event-registration identity and kinds 23 and 27 in the
// descriptor factory and both refnum factories.
void RegisterTDEventRefnumKinds();
