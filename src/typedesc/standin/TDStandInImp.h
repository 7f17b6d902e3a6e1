// The plumbing every stand-in kind shares: Pascal strings held by value and
// the base class that builds equality, hashing,
// copies and the flat form from the kind's own members.
#pragma once

#include <cstdint>
#include <vector>

#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TD.h"

// A Pascal string held by value; empty means none.
using TDStandInPStr = std::vector<uint8_t>;

// The plumbing all stand-ins share over the kind's own members: equality
// asks the common part, then the kind's SameMembers of another of its
// class; the hash adds the kind's MembersHash to the common one, cached;
// copies and interning copy the kind's members through CopyMembers; the
// flat form is the common header with the kind's WriteFlatParts after it.
template <class Kind>
class TDStandInImp : public TDImp {
public:
    // The kind writes its parts into the descriptor behind the typedef
    // wrappers (inner); flags it keeps on the outermost header go to outer.
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const final {
        TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
        if (outer)
            Self().WriteFlatParts(outer, SkipTypedefWrappers(outer), options);
        return outer;
    }
    uint32_t GetHashValue() const override {
        if (!m_hashValid)
            m_hash = Self().MembersHash(TDImp::GetHashValue());
        return m_hash;
    }
    bool IsSameAs(TDImp const& other) const override {
        if (!TDImp::IsSameAs(other))
            return false;
        auto const* o = dynamic_cast<Kind const*>(&other);
        return o && Self().SameMembers(*o);
    }
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override {
        TDImp::MemberCloneOrCheckOut(copy);
        if (copy)
            Self().CopyMembers(static_cast<Kind&>(*copy));
    }
    void MemberCheckIn(TDImpPtr& copy) const override {
        TDImp::MemberCheckIn(copy);
        if (copy)
            Self().CopyMembers(static_cast<Kind&>(*copy));
    }

protected:
    TDStandInImp() = default;
    TDStandInImp(TDIter flat, uint32_t version) : TDImp(flat, version) {}

private:
    Kind const& Self() const { return static_cast<Kind const&>(*this); }
};
