// A refnum descriptor whose identity is edited through the writable handle
// GetRIDo gives hashes, compares and interns like one built with the edited
// identity, whenever its hash was asked before.
#include <gtest/gtest.h>

#include <functional>

#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/ForeignObjectTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Edits the identity inside a refnum descriptor and compares the outcome with a descriptor built
// from the edited values at once. Each case supplies three functions: one builds the original, one
// edits it through its writable identity handle, one builds the expected result. The hash is asked
// before the handle is fetched and again while it is held, so a hash remembered at either moment
// would show up as a mismatch after the edit.
constexpr char kCoreAssembly[] = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

_TDGUID Guid(int32_t d1) {
    _TDGUID g;
    g.data1 = d1;
    return g;
}

using Make = std::function<TDImpPtr()>;
using Edit = std::function<void(TDImpPtr const&)>;

// The edit applied through the identity handle of Handle on the descriptor;
// the descriptor's hash is asked while the handle is held.
template <class Handle, class Apply>
Edit Through(Apply apply) {
    // The order matters: the handle is fetched first, then the hash is asked, then the edit is
    // applied. A failed ASSERT_TRUE leaves just this lambda, and the test goes on to its
    // comparisons.
    return [apply](TDImpPtr const& td) {
        auto const id = Handle(td, 1).GetRIDo();
        ASSERT_TRUE(id.HasRIDo());
        td->GetHashValue();
        EXPECT_EQ(apply(id), mgNoErr);
    };
}

TDImpPtr Queue(Bytes const& elt) {
    return TDWQueueRefnum(Private(elt), nullptr).GetTDImpPtr();
}

TDImpPtr Automation(int32_t aux1) {
    return TDWAutoRefnum(1, Guid(1), Guid(2), Guid(3), aux1, 6, nullptr).GetTDImpPtr();
}

TDImpPtr DotNet(char const* typeName) {
    return TDWDotNetRefnum(TDRDotNetRefnum(kCoreAssembly, typeName)).GetTDImpPtr();
}

using TDRefnumIdentityEditTest = ForeignObjectTest;

TEST_F(TDRefnumIdentityEditTest, AnEditedIdentityCarriesTheDescriptorAlong) {
    // The descriptors come from functions because the edit changes the one it is given, and the
    // last check needs an unedited original again.
    struct Case {
        char const* what;
        Make original;
        Edit edit;
        Make edited;
    } const cases[] = {
        {"a queue's element type", [] { return Queue(I32()); },
         Through<TDWQueueRefnum>([](auto const& id) { return id.SetContainedTD(Private(Num(0x02))); }),
         [] { return Queue(Num(0x02)); }},
        {"a VISA class", [] { return TDWVisaRefnum("Instr").GetTDImpPtr(); },
         Through<TDWVisaRefnum>([](auto const& id) { return id.SetIOClass("Scope"); }),
         [] { return TDWVisaRefnum("Scope").GetTDImpPtr(); }},
        {"an automation word", [] { return Automation(5); },
         Through<TDWAutoRefnum>([](auto const& id) { return id.SetAuxWord1(7); }), [] { return Automation(7); }},
        {"a .NET type", [] { return DotNet("System.Object"); },
         Through<TDWDotNetRefnum>([](auto const& id) {
             // The new type information is borrowed from a read-only refnum built for
             // System.String, the same type the expected descriptor uses.
             return id.SetTypeInfo(1, TDRDotNetRefnum(kCoreAssembly, "System.String").GetRIDo().GetAssemblyInfo());
         }),
         [] { return DotNet("System.String"); }},
    };
    for (Case const& c : cases) {
        TDImpPtr const td = c.original();
        TDImpPtr const fresh = c.edited();
        ASSERT_TRUE(td && fresh) << c.what;
        uint32_t const before = td->GetHashValue();
        // If both hashes were equal from the start, the comparison after the edit would pass even
        // with an outdated hash.
        ASSERT_NE(before, fresh->GetHashValue()) << c.what << ": the edit must change the hash";
        c.edit(td);
        EXPECT_EQ(td->GetHashValue(), fresh->GetHashValue()) << c.what;
        EXPECT_TRUE(td->IsSameAs(*fresh)) << c.what;
        EXPECT_TRUE(fresh->IsSameAs(*td)) << c.what;
        EXPECT_EQ(TDR(td, 1).CmpTD(TDR(fresh, 1), 0), 0) << c.what;
        EXPECT_EQ(CheckInTD(td.get()), CheckInTD(fresh.get())) << c.what << ": one interned descriptor";
        // Interning the edited descriptor must not find the entry of the original, which a hash or
        // comparison from before the edit could lead to.
        EXPECT_NE(CheckInTD(td.get()), CheckInTD(c.original().get())) << c.what;
    }
}

}  // namespace ZB_FILE_LOCAL
