// The callback and event-registration refnum kinds: default descriptors and
// names, interning, comparison, flat forms behind typedef wrappers, the
// saved form that puts the events' types first, and the identity handles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "manager/memory/OutputBuf.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDEventRefnumKinds.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/ObjectClassTestSupport.h"
#include "typedesc/support/RIDoTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// An interned event-registration refnum of the events (code, type).
TDREventRegRefnum Registration(std::vector<std::pair<uint32_t, TDR>> const& events) {
    TDWEventRegRIDo id;
    for (auto const& [code, type] : events)
        EXPECT_EQ(id.AddEvent(TDREventRegRIDoInfoConst(1, code, type)), mgNoErr);
    return TDREventRegRefnum(TDRRefnum(TDREventRegRIDo(id)).GetTDImpPtr(), 1);
}

Bytes Unsigned(char const* text) {
    return Bytes(text, text + std::strlen(text));
}

TEST(TDEventRefnumKindsTest, DefaultDescriptorsAndNames) {
    TDRCallbackRefnum const a;
    TDRCallbackRefnum const b;
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.GetTDImpPtr(), b.GetTDImpPtr());
    EXPECT_TRUE(a.IsCallbackRef());
    TDRIOOMId const io = a.GetRIDo();
    EXPECT_EQ(io.GetRIDoKind(), 27);
    EXPECT_STREQ(io.GetIOClass(), "Event Callback");
    TDWCallbackRefnum const w;
    EXPECT_NE(w.GetTDImpPtr(), a.GetTDImpPtr());
    EXPECT_EQ(w.CmpTD(a, 0), 0);
    struct Case {
        char const* what;
        TDR td;
        bool named;
        size_t length;
    } const cases[] = {
        {"read-only, empty", TDREventRegRefnum(reinterpret_cast<unsigned char const*>("")), false, 0},
        {"read-only, none", TDREventRegRefnum(nullptr), false, 0},
        {"read-only, named", TDREventRegRefnum(reinterpret_cast<unsigned char const*>("reg")), true, 3},
        {"writable, empty", TDWEventRegRefnum(reinterpret_cast<unsigned char const*>("")), true, 0},
        {"writable, none", TDWEventRegRefnum(nullptr), false, 0},
    };
    for (Case const& c : cases) {
        ASSERT_FALSE(c.td.IsEmpty()) << c.what;
        EXPECT_TRUE(c.td.IsEventRegRef()) << c.what;
        EXPECT_EQ(c.td.GetTDImpPtr()->GetRIDoKind(), 23) << c.what;
        EXPECT_EQ(c.td.HasName(), c.named) << c.what;
        if (c.named) {
            EXPECT_EQ(c.td.GetName()[0], c.length) << c.what;
        }
    }
    EXPECT_TRUE(TDREventRegRefnum(nullptr).GetTDImpPtr()->IsCheckedIn());
    EXPECT_FALSE(TDWEventRegRefnum(nullptr).GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(TDREventRegRefnum(nullptr).GetTDImpPtr(), TDREventRegRefnum(nullptr).GetTDImpPtr());
    EXPECT_EQ(TDREventRegRefnum(nullptr).GetRIDo().GetEventCount(), 0u);
}

TEST(TDEventRefnumKindsTest, EventRegistrationsCompareByTheirEventLists) {
    TDR const i32 = FromFlat(I32());
    TDR const str = FromFlat(String());
    TDREventRegRefnum const a = Registration({{1, i32}, {2, str}});
    TDREventRegRefnum const b = Registration({{1, i32}, {2, str}});
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.GetTDImpPtr(), b.GetTDImpPtr());
    EXPECT_EQ(a.CmpTD(b, 0), 0);
    // Types whose names differ are alike under flag word 8 whatever the
    // caller's options: 0x2 selects flag word 8, not the options themselves.
    TDREventRegRefnum const named = Registration({{1, FromFlat(Named(I32(), "n"))}, {2, str}});
    ASSERT_NE(named.GetTDImpPtr(), a.GetTDImpPtr());
    struct Case {
        char const* what;
        TDREventRegRefnum other;
        int32_t options;
        int32_t result;
    } const cases[] = {
        {"names, options 0", named, 0, 0},
        {"names, options 0x3", named, 0x3, 0},
        {"names, options 0x2003", named, 0x2003, 0},
        {"another code", Registration({{1, i32}, {3, str}}), 0, 0x40},
        {"another code, 0x2", Registration({{1, i32}, {3, str}}), 0x2, 0x40},
        {"another code, 0x2000", Registration({{1, i32}, {3, str}}), 0x2000, 0x40},
        {"another code, 0x40000", Registration({{1, i32}, {3, str}}), 0x40000, 0x40},
        {"another count", Registration({{1, i32}}), 0, 0x40},
        {"another type", Registration({{1, i32}, {2, i32}}), 0x40002, 0x40},
    };
    for (Case const& c : cases)
        EXPECT_EQ(a.CmpTD(c.other, c.options), c.result) << c.what;
    EXPECT_EQ(a.CmpTD(TDRCallbackRefnum(), 0), 0x4000);
}

using TDCallbackRefnumTest = ObjectClassTest;

TEST_F(TDCallbackRefnumTest, CallbacksCompareTheirClassesRelaxedUnderEitherFlag) {
    TDRIOOMId const base(27, "Event Callback");
    TDRIOOMId const derived(27, "Special Callback");
    RegisteredClass const root(base, TDROMId());
    RegisteredClass const owned(derived, base);
    TDRCallbackRefnum const mine;
    TDRCallbackRefnum const theirs(TDRRefnum(derived).GetTDImpPtr(), 1);
    ASSERT_FALSE(theirs.IsEmpty());
    struct Case {
        int32_t options;
        int32_t result;
    } const cases[] = {{0, 0x40}, {0x2000, 0x10}, {0x40000, 0x10}, {0x40002, 0x10}};
    for (Case const& c : cases)
        EXPECT_EQ(mine.CmpTD(theirs, c.options), c.result) << c.options;
    EXPECT_EQ(mine.CmpTD(TDRCallbackRefnum(), 0), 0);
    EXPECT_EQ(mine.CmpTD(TDREventRegRefnum(nullptr), 0), 0x4000);
}

TEST(TDEventRefnumKindsTest, FlatDescriptorsBehindTypedefWrappers) {
    Bytes const body = Cat({U16(4 + 8 + static_cast<uint32_t>(I32().size())), U16(1),
                            {0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05}, I32()});
    Bytes const wrapped = Typedef(Typedef(Refnum(23, body), 1, "inner"), 2, "outer");
    TDREventRegRefnum const reg(TDIter(const_cast<uint8_t*>(wrapped.data()), static_cast<uint32_t>(wrapped.size())),
                                nullptr, kFlatTDCurrentVersion);
    ASSERT_FALSE(reg.IsEmpty());
    EXPECT_TRUE(reg.GetTDImpPtr()->IsCheckedIn());
    ASSERT_EQ(reg.GetRIDo().GetEventCount(), 1u);
    EXPECT_EQ(reg.GetRIDo().GetEvent(0).GetCode(), 5u);
    TDWEventRegRefnum const wreg(TDIter(const_cast<uint8_t*>(wrapped.data()), static_cast<uint32_t>(wrapped.size())),
                                 nullptr, kFlatTDCurrentVersion);
    ASSERT_FALSE(wreg.IsEmpty());
    EXPECT_FALSE(wreg.GetTDImpPtr()->IsCheckedIn());
    EXPECT_TRUE(TDRCallbackRefnum(TDIter(const_cast<uint8_t*>(wrapped.data()), static_cast<uint32_t>(wrapped.size())),
                                  kFlatTDCurrentVersion)
                    .IsEmpty());
    // The descriptor factory builds the same class and writes it back.
    Bytes const flat = Refnum(23, body);
    TDR const read = FromFlat(flat);
    EXPECT_NE(dynamic_cast<TDEventRegRefnumImp const*>(read.GetTDImpPtr().get()), nullptr);
    EXPECT_EQ(FlatOf(read), flat);
    Bytes const callback = Refnum(27, Cat({{14}, Unsigned("Event Callback"), {0}}));
    TDR const cb = FromFlat(callback);
    EXPECT_NE(dynamic_cast<TDCallbackRefnumImp const*>(cb.GetTDImpPtr().get()), nullptr);
    EXPECT_EQ(cb, TDRCallbackRefnum());
    EXPECT_FALSE(TDRCallbackRefnum(TDIter(const_cast<uint8_t*>(callback.data()), static_cast<uint32_t>(callback.size())),
                                   kFlatTDCurrentVersion)
                     .IsEmpty());
    EXPECT_TRUE(TDREventRegRefnum(TDIter(const_cast<uint8_t*>(callback.data()), static_cast<uint32_t>(callback.size())),
                                  nullptr, kFlatTDCurrentVersion)
                    .IsEmpty());
    // A broken event list builds no descriptor.
    EXPECT_TRUE(FromFlat(Refnum(23, Cat({U16(4), U16(0x8000)}))).IsEmpty());
    // From a flat identity and from an identity handle.
    Bytes const rido = Cat({{0x00, 0x17}, body});
    TDImpPtr const fromRIDo = ConstructRefnumFromRIDo(rido.data(), rido.data() + rido.size(), nullptr, 0);
    EXPECT_NE(dynamic_cast<TDEventRegRefnumImp const*>(fromRIDo.get()), nullptr);
    TDImpPtr const fromHandle = ConstructRefnumFromTDROMId(TDRIOOMId(27, "Event Callback"));
    EXPECT_NE(dynamic_cast<TDCallbackRefnumImp const*>(fromHandle.get()), nullptr);
}

TEST(TDEventRefnumKindsTest, TheSavedFormWritesTheEventTypesFirst) {
    TDR const first = FromFlat(Cluster({I32(), String()}));
    TDR const second = FromFlat(Cluster({Bool()}));
    TDREventRegRefnum const reg = Registration({{1, first}, {2, second}});
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    ASSERT_EQ(reg.FlattenTDForSaving(&writer, nullptr), mgNoErr);
    int32_t const at = writer.FindTDIndex(reg.GetTDImpPtr().get());
    ASSERT_GE(at, 0);
    EXPECT_LT(writer.FindTDIndex(first.GetTDImpPtr().get()), at);
    EXPECT_LT(writer.FindTDIndex(second.GetTDImpPtr().get()), at);
    EXPECT_GE(writer.FindTDIndex(second.GetTDImpPtr().get()), 0);
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({reg}), &back), mgNoErr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], reg);
    // Sizing for saving agrees with writing.
    HandleOutputBuf sized(0);
    TDDataWriter sizing(&sized, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t size = 0;
    ASSERT_EQ(reg.GetTDImpPtr()->GetFlatSizeForSaving(&size, &sizing, nullptr), mgNoErr);
    EXPECT_EQ(size, static_cast<int32_t>(HandleBytes(buf).size()));
    // A default callback refnum round-trips too.
    back.clear();
    ASSERT_EQ(TypesOf(SavedOf({TDRCallbackRefnum()}), &back), mgNoErr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], TDRCallbackRefnum());
}

TEST(TDEventRefnumKindsTest, IdentityHandlesOfNullAndWritableRefnums) {
    TDREventRegRefnum const none(TDImpPtr(), 1);
    EXPECT_FALSE(none.GetRIDo().HasRIDo());
    TDRCallbackRefnum const noCallback(TDImpPtr(), 1);
    TDRIOOMId const fallback = noCallback.GetRIDo();
    ASSERT_TRUE(fallback.HasRIDo());
    EXPECT_EQ(fallback.GetRIDoKind(), 0);
    EXPECT_FALSE(fallback.HasIOClass());
    // A writable copy is private and its identity changes it alone.
    TDREventRegRefnum const reg(nullptr);
    TDWEventRegRefnum const w = reg.CloneTDW();
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_NE(w.GetTDImpPtr(), reg.GetTDImpPtr());
    ASSERT_EQ(w.GetRIDo().AddEvent(TDREventRegRIDoInfoConst(1, 1, FromFlat(I32()))), mgNoErr);
    EXPECT_EQ(w.GetRIDo().GetEventCount(), 1u);
    EXPECT_EQ(reg.GetRIDo().GetEventCount(), 0u);
    EXPECT_TRUE(TDWEventRegRefnum(TDREventRegRefnum(TDImpPtr(), 1)).IsEmpty());
    EXPECT_TRUE(TDWCallbackRefnum(TDRCallbackRefnum()).GetTDImpPtr());
    // Narrowing keeps only the kind.
    EXPECT_TRUE(TDREventRegRefnum(TDRCallbackRefnum().GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRCallbackRefnum(reg.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRCallbackRefnum(TDRCallbackRefnum().GetTDImpPtr(), 0).IsEmpty());
}

}  // namespace ZB_FILE_LOCAL
