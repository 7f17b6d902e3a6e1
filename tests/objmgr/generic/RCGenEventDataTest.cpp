// The event data of registered classes: the native cluster of a parameter
// type, the library's raw block read at this platform's alignment into it,
// and the event posted with the converted datum when a library fires.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/generic/GenClassEvent.h"
#include "objmgr/generic/OMRCGenEvent.h"
#include "objmgr/generic/RCGenEventData.h"
#include "objmgr/support/ObjMgrTestSupport.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

// The fixture's replacement for builtInTD answers this entry itself and passes other entries on to
// the function it replaced.
constexpr int32_t kStringEntry = 15;

// The parameter type: four standard fields, then the elements.
TDRCluster ParamType(std::vector<TDR> const& elts) {
    // The elements start at index 4 here but at index 0 in the native cluster, so three elements
    // passed in give seven fields in this type and three in the native one.
    TDWCluster w;
    for (char const* name : {"type", "time", "source", "ref"}) {
        TDW field{TDRInt32()};
        field.SetName(name);
        EXPECT_EQ(mgNoErr, w.AppendEltTD(TDR(field)));
    }
    for (TDR const& e : elts)
        EXPECT_EQ(mgNoErr, w.AppendEltTD(e));
    return TDRCluster(w);
}

// The event data holds a string as a handle, copied out with memcpy so that no alignment of data
// is assumed. A null handle reads as the empty string, so a test can't tell it from a handle of
// length zero.
std::string TextAt(UPtr data, TDRCluster const& native, uint32_t i) {
    LStrHandle h = nullptr;
    std::memcpy(&h, data + native.GetEltOffset(i, 0), sizeof h);
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
}

// The offset comes from the native type, not from the library's block, so i counts native elements
// from 0.
int32_t IntAt(UPtr data, TDRCluster const& native, uint32_t i) {
    int32_t v = 0;
    std::memcpy(&v, data + native.GetEltOffset(i, 0), sizeof v);
    return v;
}

// The library's blocks, laid out by the compiler.
struct TextsAndInt {
    // With 8-byte pointers the members lie at 0, 8 and 16, with four bytes of padding after i. A
    // reader that packed the members would take p from offset 12.
    char const* c;
    int32_t i;
    unsigned char const* p;
};
struct IntThenText {
    // With 8-byte pointers c lies at 8 and pointed at 16. The struct then takes 24 bytes, of which
    // the last four are tail padding.
    int32_t i;
    char const* c;
    int32_t pointed;
};

class RCGenEventDataTest : public ObjMgrTest {
protected:
    void SetUp() override {
        ObjMgrTest::SetUp();
        // The old function must be saved before it is replaced. Saved afterwards, s_fixtureTD
        // would hold the lambda itself, and any entry but kStringEntry would recurse without end.
        s_fixtureTD = GetTDServices().builtInTD;
        GetTDServices().builtInTD = [](int32_t entry) {
            return entry == kStringEntry ? FromFlat(flat::String()) : s_fixtureTD(entry);
        };
    }
    // Static because the lambda in SetUp becomes a plain function pointer and so can't capture the
    // fixture.
    static inline TDR (*s_fixtureTD)(int32_t) = nullptr;
};

TEST_F(RCGenEventDataTest, StringsBecomeLongStringsAndPointedToDataStandInPlace) {
    TDRCluster const param = ParamType({TDRCStr(U("name")), TDRInt32(), TDRPStr(U("unit"))});
    // Starts without a type; BuildRCGenNativeType fills it, and it can be passed again for another
    // parameter type.
    TDRCluster native{TDImpPtr()};
    ASSERT_EQ(mgNoErr, BuildRCGenNativeType(param, &native));
    ASSERT_EQ(3, native.GetNumElts());
    EXPECT_TRUE(native.GetEltTD(0).IsString());
    EXPECT_EQ("name", PText(native.GetEltTD(0).GetName()));
    EXPECT_EQ(TDRInt32(), native.GetEltTD(1));
    EXPECT_TRUE(native.GetEltTD(2).IsString());
    EXPECT_EQ("unit", PText(native.GetEltTD(2).GetName()));
    // The size counts from the first element to the end of the last one: 16 + 8 = 24 with 8-byte
    // pointers. The four standard fields take no room in the library's block.
    EXPECT_EQ(offsetof(TextsAndInt, p) + sizeof(void*), RCGenRawEventSize(param));

    // A Pascal string: the first byte is the length, and no terminator follows.
    unsigned char const unit[] = {2, 'm', 'V'};
    struct {
        char const* name;
        char const* c;
        unsigned char const* p;
        std::string text0;
        std::string text2;
    } const rows[] = {
        {"both texts", "hello", unit, "hello", "mV"},
        {"null pointers are empty strings", nullptr, nullptr, "", ""},
        {"an empty C string", "", unit, "", "mV"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TextsAndInt const raw{row.c, 42, row.p};
        UPtr data = nullptr;
        ASSERT_EQ(mgNoErr, ConvertRCGenEventData(param, native, &raw, sizeof raw, &data));
        EXPECT_EQ(row.text0, TextAt(data, native, 0));
        EXPECT_EQ(42, IntAt(data, native, 1));
        EXPECT_EQ(row.text2, TextAt(data, native, 2));
        // Disposal needs the same native type the data was built with, since the type tells where
        // the string handles lie. It also clears the caller's pointer, so a new one is converted
        // for each row.
        DisposeRCGenNativeData(native, &data);
        EXPECT_EQ(nullptr, data);
    }

    // An int32 ahead of a pointer forces padding, which the rows above don't have before their
    // first pointer. The last element is held in the block by value, although its type is a
    // pointer.
    TDRCluster const padded = ParamType({TDRInt32(), TDRCStr(nullptr), TDRPtrTo(TDRInt32(), U("p"))});
    ASSERT_EQ(mgNoErr, BuildRCGenNativeType(padded, &native));
    EXPECT_EQ(TDRInt32(), native.GetEltTD(2)) << "a pointer-to element becomes its target";
    // With 8-byte pointers this is 16 + 4 = 20, less than sizeof raw at 24: tail padding isn't
    // asked for, and a larger block is accepted.
    EXPECT_EQ(offsetof(IntThenText, pointed) + sizeof(int32_t), RCGenRawEventSize(padded));
    IntThenText const raw{7, "aligned", -3};
    UPtr data = nullptr;
    ASSERT_EQ(mgNoErr, ConvertRCGenEventData(padded, native, &raw, sizeof raw, &data));
    EXPECT_EQ(7, IntAt(data, native, 0));
    EXPECT_EQ("aligned", TextAt(data, native, 1));
    EXPECT_EQ(-3, IntAt(data, native, 2));
    DisposeRCGenNativeData(native, &data);
}

TEST_F(RCGenEventDataTest, ShortOrMissingBlocksAndLongTextsAreBounded) {
    TDRCluster const param = ParamType({TDRInt32(), TDRCStr(nullptr)});
    TDRCluster native{TDImpPtr()};
    ASSERT_EQ(mgNoErr, BuildRCGenNativeType(param, &native));
    IntThenText const raw{1, "x", 0};
    // A non-null start value, so that the null checked below must have been written by the failing
    // call.
    UPtr data = reinterpret_cast<UPtr>(1);
    // One byte less than the type needs is refused before anything is handed back.
    EXPECT_EQ(mgArgErr, ConvertRCGenEventData(param, native, &raw, RCGenRawEventSize(param) - 1, &data));
    EXPECT_EQ(nullptr, data);
    // A stated size of 64 doesn't make up for a null block when the type has elements.
    EXPECT_EQ(mgArgErr, ConvertRCGenEventData(param, native, nullptr, 64, &data));

    // Ten characters over the limit. The conversion still succeeds and keeps exactly
    // kRCGenMaxEventCStr of them.
    std::string const longText(kRCGenMaxEventCStr + 10, 'a');
    IntThenText const big{1, longText.c_str(), 0};
    ASSERT_EQ(mgNoErr, ConvertRCGenEventData(param, native, &big, sizeof big, &data));
    EXPECT_EQ(kRCGenMaxEventCStr, TextAt(data, native, 1).size());
    DisposeRCGenNativeData(native, &data);

    // With no elements the block needs zero bytes, which is why a null block of size 0 is accepted
    // here and refused above.
    TDRCluster const standardOnly = ParamType({});
    ASSERT_EQ(mgNoErr, BuildRCGenNativeType(standardOnly, &native));
    EXPECT_EQ(0, native.GetNumElts());
    EXPECT_EQ(0u, RCGenRawEventSize(standardOnly));
    ASSERT_EQ(mgNoErr, ConvertRCGenEventData(standardOnly, native, nullptr, 0, &data));
    DisposeRCGenNativeData(native, &data);
}

TEST_F(RCGenEventDataTest, AFiredEventIsPostedWithItsConvertedData) {
    // Static so that the captureless lambda below can store the event in it.
    static EventPtr s_posted;
    ObjMgrServices& om = GetObjMgrServices();
    // Just session 7 counts as registered, so firing for 8 must fail and post nothing.
    om.eventRegistered = [](int32_t, int32_t, uint32_t session) { return session == 7; };
    om.postGenClassEvent = [](EventPtr const& event) { s_posted = event; };
    // The 5 comes back in m_eType of the posted record, combined with 0x40000000.
    OMRefHolder<OMRCGenEvent> const event(new OMRCGenEvent("Data Ready", nullptr, 5, nullptr));
    ASSERT_EQ(mgNoErr, event->SetParamType(ParamType({TDRCStr(nullptr), TDRInt32(), TDRPStr(nullptr)})));
    TDROMId const id(TDUserDefinedRIDoKind::New(21, "DrvKind", "Scope"));

    unsigned char const unit[] = {1, 'V'};
    TextsAndInt raw{"scope 1", 9, unit};
    // Fire takes the address of the pointer to the block, not the block itself.
    void* block = &raw;
    EXPECT_EQ(mgArgErr, event->Fire(8, id, &block)) << "no registration for session 8";
    EXPECT_FALSE(s_posted);
    ASSERT_EQ(mgNoErr, event->Fire(7, id, &block));
    ASSERT_TRUE(s_posted);
    // Changed between firing and reading: had the event kept the library's pointer, element 0
    // would now read the new text.
    raw.c = "changed after firing";
    GenClassEventD const& r = static_cast<GenClassEventFiredEvent*>(s_posted.Get())->Record();
    // The source is the kind number given to New above, while the session 7 appears both as the
    // object and as the ref.
    EXPECT_EQ(21u, r.m_eSource);
    EXPECT_EQ(5u | 0x40000000u, r.m_eType);
    EXPECT_EQ(7u, r.m_object);
    EXPECT_EQ(7u, r.m_ref);
    EXPECT_EQ(0u, r.m_flags);
    EXPECT_EQ("scope 1", TextAt(r.m_data, r.m_type, 0)) << "the event holds its own copy";
    EXPECT_EQ(9, IntAt(r.m_data, r.m_type, 1));
    EXPECT_EQ("V", TextAt(r.m_data, r.m_type, 2));
    // The static outlives the test body, so the event and its data are released here.
    s_posted.Reset();

    EXPECT_EQ(mgArgErr, event->Fire(7, id, nullptr)) << "a block the type needs is missing";
    // With no function to post through, Fire still reports success.
    om.postGenClassEvent = nullptr;
    EXPECT_EQ(mgNoErr, event->Fire(7, id, &block)) << "without the oracle nothing is delivered";
}

}  // namespace ZB_FILE_LOCAL
