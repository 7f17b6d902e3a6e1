// The type-cast node: the same bytes on every machine, short and long
// strings, enum clamping, the old Boolean form and null sources.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "data/core/DefaultData.h"
#include "data/flatten/TypeCast.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "data/support/XmlTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

using TypeCastTest = KeptHandlesTest;

// Casts data between types by way of their flat bytes, with TypeCastConvert taking source and
// destination as indexes into a type map. Cases builds a map for each row with the source type at
// 0 and the destination at 1, converts, lets the row check the result and then deflates it. The
// second test casts a Float64 to bytes and back, then tries a type that has to be refused on
// either side. TextBytes copies out a string result by its native count.
Bytes TextBytes(DSHandle h) {
    int32_t n = 0;
    std::memcpy(&n, *h, sizeof n);
    return Bytes(*h + 4, *h + 4 + n);
}

TEST_F(TypeCastTest, Cases) {
    TDR const string = TD(String());
    TDR const i32 = TD(I32());
    TDR const u16 = TD(Num(0x06));
    TDR const u8 = TD(Num(0x05));
    TDR const f64 = TD(Num(0x0A));
    TDR const boolean = TD(Bool());
    TDR const shorts = TD(Array({-1}, Num(0x02)));
    TDR const bytes = TD(Array({-1}, Num(0x05)));
    TDR const enum3 = TD(Enum(0x15, {"a", "b", "c"}));
    TDR const cluster = TD(Cluster({I32(), Num(0x0A)}));
    DSHandle const abcd = Keep(NewText("ABCD"));
    DSHandle const ab = Keep(NewText("AB"));
    DSHandle const abcde = Keep(NewText("ABCDE"));
    // The big-endian bytes of this word are the letters ABCD, which is what the string cases
    // expect on any machine.
    int32_t const word = 0x41424344;
    double const one = 1.0;
    uint8_t const nine = 9;
    uint8_t const yes = 1;
    // The low bit is set as well, so the case shows that the Boolean comes out as plain 1 and not
    // as leftover bits of the word.
    uint16_t const top = 0x8001;
    struct Case {
        char const* what;
        TDR src;
        void const* source;
        TDR dst;
        uint32_t flags;
        // Receives the address of the destination. For a string or an array that place holds a
        // handle, hence the casts to DSHandle*.
        std::function<void(void*)> check;
    } const cases[] = {
        {"Int32 to string", i32, &word, string, 0,
         [](void* d) { EXPECT_EQ(TextBytes(*static_cast<DSHandle*>(d)), (Bytes{'A', 'B', 'C', 'D'})); }},
        {"string to Int32", string, abcd, i32, 0,
         [](void* d) { EXPECT_EQ(*static_cast<int32_t*>(d), 0x41424344); }},
        {"short string fills the high bytes", string, ab, i32, 0,
         [](void* d) { EXPECT_EQ(*static_cast<int32_t*>(d), 0x41420000); }},
        {"odd byte dropped", string, abcde, shorts, 0,
         [](void* d) {
             DSHandle const h = *static_cast<DSHandle*>(d);
             ASSERT_NE(h, nullptr);
             // Five bytes make two whole 16-bit elements, and the fifth is left out instead of
             // being padded to a third.
             EXPECT_EQ(Word(h, 0), 2);
             int16_t v[2];
             std::memcpy(v, *h + 4, sizeof v);
             EXPECT_EQ(v[0], 0x4142);
             EXPECT_EQ(v[1], 0x4344);
         }},
        {"Float64 to bytes", f64, &one, bytes, 0,
         [](void* d) {
             DSHandle const h = *static_cast<DSHandle*>(d);
             ASSERT_NE(h, nullptr);
             EXPECT_EQ(Word(h, 0), 8);
             // 1.0 as an IEEE 754 double, most significant byte first.
             EXPECT_EQ(Bytes(*h + 4, *h + 12), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
         }},
        {"UInt8 9 to an enum of 3", u8, &nine, enum3, 0, [](void* d) { EXPECT_EQ(*static_cast<uint8_t*>(d), 2); }},
        {"old Boolean to UInt16", boolean, &yes, u16, kTypeCastOldBoolean,
         [](void* d) { EXPECT_EQ(*static_cast<uint16_t*>(d), 0x8000); }},
        {"UInt16 to old Boolean", u16, &top, boolean, kTypeCastOldBoolean,
         [](void* d) { EXPECT_EQ(*static_cast<uint8_t*>(d), 1); }},
        {"null source gives zero data", string, nullptr, cluster, 0,
         [](void* d) {
             uint8_t zero[16] = {};
             // Compares the full 16 bytes, including any gap between the Int32 and the Float64.
             EXPECT_EQ(std::memcmp(d, zero, 16), 0);
         }},
    };
    for (Case const& c : cases) {
        DSTM map;
        ASSERT_EQ(map.AppendEntry(DSTMEntry(c.src, 0)), mgNoErr);
        ASSERT_EQ(map.AppendEntry(DSTMEntry(c.dst, 0)), mgNoErr);
        alignas(8) uint8_t dst[16];
        // A fill that is not zero makes bytes the cast failed to write visible.
        std::memset(dst, 0xCC, sizeof dst);
        // A destination that holds handles has to start as zero, because the fill pattern would
        // otherwise be taken for an existing handle.
        if (c.dst.DataShape1() != 0 || c.dst.GetTypeCode() == 0x30 || c.dst.GetTypeCode() == 0x40)
            std::memset(dst, 0, sizeof dst);
        EXPECT_EQ(TypeCastConvert(&map, 0, 1, c.source, dst, c.flags, nullptr), mgNoErr) << c.what;
        c.check(dst);
        // Releases what the cast put in the destination, so it must come after the check has
        // looked at it.
        DeflateDataTDR(c.dst, dst);
    }
}

TEST_F(TypeCastTest, RoundTripsAndRefusals) {
    TDR const f64 = TD(Num(0x0A));
    TDR const bytes = TD(Array({-1}, Num(0x05)));
    TDR const sub = FromFlat(Desc(0x3F, U32(0xFFFFFFFF)));
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(f64, 0)), mgNoErr);
    ASSERT_EQ(map.AppendEntry(DSTMEntry(bytes, 0)), mgNoErr);
    // 3.25 is exact in binary, so the result can be compared with plain equality.
    double const pi = 3.25;
    DSHandle h = nullptr;
    ASSERT_EQ(TypeCastConvert(&map, 0, 1, &pi, &h, 0, nullptr), mgNoErr);
    double back = 0;
    // An array source is passed as the handle itself, while a number is passed by address.
    EXPECT_EQ(TypeCastConvert(&map, 1, 0, h, &back, 0, nullptr), mgNoErr);
    EXPECT_EQ(back, 3.25);
    DSDisposeHandle(h);
    // The type must build, or the refusals below could come from an empty descriptor and not from
    // its kind.
    ASSERT_FALSE(sub.IsEmpty());
    ASSERT_EQ(map.AppendEntry(DSTMEntry(sub, 0)), mgNoErr);
    EXPECT_EQ(TypeCastConvert(&map, 2, 0, &pi, &back, 0, nullptr), mgArgErr);
    EXPECT_EQ(TypeCastConvert(&map, 0, 2, &pi, &back, 0, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
