// The binary flatten and unflatten entry points and the string nodes:
// byte orders, the dropped and the made-up leading sizes, the rest output,
// bounded buffers and the gathering of array runs.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "data/flatten/FlatStringNodes.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/mutation/TypeStrings.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "manager/app/GenCallbackSlots.h"
#include "typedesc/container/TDArrayCounts.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

using FlattenEntryPointsTest = KeptHandlesTest;

// A null handle and a string of length zero both come back as empty bytes, so comparisons through
// this helper do not tell them apart.
Bytes BytesOf(LStrHandle s) {
    return s ? Bytes((*s)->str, (*s)->str + (*s)->cnt) : Bytes();
}

// Picks the expected bytes for the rows in native order, so that they hold on hosts of either byte
// order.
constexpr bool kLittleHost = std::endian::native == std::endian::little;

TEST_F(FlattenEntryPointsTest, FlattenToStringNode) {
    TDR const ints = TD(Array({-1}, I32()));
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(ints, 0)), mgNoErr);
    DSHandle const data = Keep(NewArray<int32_t>({2}, {1, 2}, 4));
    // The two elements alone. The 4-byte count of the array appears only in rows that put U32(2)
    // or its little-endian form in front.
    Bytes const big = {0, 0, 0, 1, 0, 0, 0, 2};
    Bytes const little = {1, 0, 0, 0, 2, 0, 0, 0};
    struct Case {
        char const* what;
        // Zero drops the leading size of the array from the output, nonzero keeps it.
        int32_t prepend;
        // 0 is big-endian, 1 the host's order and 2 little-endian. Another value, such as the 3
        // below, is taken as 0 and is not an error.
        int32_t order;
        Bytes bytes;
    } const cases[] = {
        {"big-endian, no size", 0, 0, big},
        {"big-endian with size", 1, 0, Cat({U32(2), big})},
        {"little-endian with size", 1, 2, Cat({{2, 0, 0, 0}, little})},
        {"native", 0, 1, kLittleHost ? little : big},
        {"unknown order is big-endian", 0, 3, big},
    };
    for (Case const& c : cases) {
        // Starts out null on each pass, so the call has to create the string itself, and the pass
        // disposes of it before the next one.
        LStrHandle s = nullptr;
        EXPECT_EQ(FlattenInZBStr_OldForNMEEndnzr(&s, &map, 0, &data, 0, nullptr, c.prepend, c.order), mgNoErr)
            << c.what;
        EXPECT_EQ(BytesOf(s), c.bytes) << c.what;
        DSDisposeHandle(reinterpret_cast<DSHandle>(s));
    }
    // With a type string the data take the 7.0.8 form.
    UHandle type = Keep(DSNewHandle(0));
    LStrHandle s = nullptr;
    EXPECT_EQ(FlattenInZBStr_OldForNMEEndnzr(&s, &map, 0, &data, 0, type, 1, 0), mgNoErr);
    // The type string is checked against a separate conversion of the same descriptor, over the
    // full size of both handles, so extra bytes at the end would show as well.
    UHandle expected = Keep(DSNewHandle(0));
    ASSERT_EQ(FlattenTDToOldTypeString(ints, expected, true), mgNoErr);
    EXPECT_EQ(Bytes(*type, *type + DSGetHandleSize(type)), Bytes(*expected, *expected + DSGetHandleSize(expected)));
    LStrHandle versioned = nullptr;
    // The same array written by the direct call serves as the reference for the data bytes.
    ASSERT_EQ(FlattenTDRToLStr(&versioned, ints, &data, 0x800, 0, kBigEndianizer), mgNoErr);
    EXPECT_EQ(BytesOf(s), BytesOf(versioned));
    DSDisposeHandle(reinterpret_cast<DSHandle>(s));
    DSDisposeHandle(reinterpret_cast<DSHandle>(versioned));
}

// The texts carry no element count, so the reader makes one up from the length: 5 bytes of 2-byte
// integers give two elements and leave one byte as the rest.
TEST_F(FlattenEntryPointsTest, UnflattenFromStringNode) {
    TDR const shorts = TD(Array({-1}, Num(0x02)));
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(shorts, 0)), mgNoErr);
    struct Case {
        char const* what;
        Bytes text;
        int32_t order;
        std::vector<int16_t> values;
        Bytes rest;
    } const cases[] = {
        {"three elements", {0, 1, 0, 2, 0, 3}, 0, {1, 2, 3}, {}},
        {"odd byte left", {0, 1, 0, 2, 9}, 0, {1, 2}, {9}},
        {"little-endian", {1, 0, 2, 0, 9}, 2, {1, 2}, {9}},
        {"native", kLittleHost ? Bytes{1, 0, 2, 0, 9} : Bytes{0, 1, 0, 2, 9}, 1, {1, 2}, {9}},
    };
    for (Case const& c : cases) {
        // Selects the form of the rest output: 0 stores a new string handle through the pointer, 1
        // fills in a record that describes the bytes left.
        for (int32_t sub : {0, 1}) {
            // Four bytes more than the text, for the count that stands in front of the characters.
            LStrHandle const str =
                reinterpret_cast<LStrHandle>(Keep(DSNewHClr(static_cast<uint32_t>(c.text.size()) + 4)));
            (*str)->cnt = static_cast<int32_t>(c.text.size());
            std::memcpy((*str)->str, c.text.data(), c.text.size());
            DSHandle array = nullptr;
            LStrHandle restString = nullptr;
            // The field order is part of the contract, because the call gets only an untyped
            // pointer to this record. Length and stride start at -1, a value no row expects, so
            // the checks below prove that the call wrote them.
            struct {
                uint8_t const* p;
                int32_t length;
                int32_t stride;
            } record{nullptr, -1, -1};
            void* const rest = sub ? static_cast<void*>(&record) : static_cast<void*>(&restString);
            EXPECT_EQ(UnFlattenZBStrConvert_OldEndnzr(str, &map, 0, &array, 0, nullptr, 0, c.order, rest, sub),
                      mgNoErr)
                << c.what;
            ASSERT_NE(array, nullptr) << c.what;
            EXPECT_EQ(Word(array, 0), static_cast<int32_t>(c.values.size())) << c.what;
            for (size_t i = 0; i < c.values.size(); ++i) {
                int16_t v = 0;
                // Elements start after the 4-byte dimension size. Copying the bytes out avoids
                // reading them through a pointer of another type.
                std::memcpy(&v, *array + 4 + 2 * i, 2);
                EXPECT_EQ(v, c.values[i]) << c.what;
            }
            if (sub) {
                EXPECT_EQ(record.length, static_cast<int32_t>(c.rest.size())) << c.what;
                EXPECT_EQ(record.stride, 1);
                // The pointer is null exactly when nothing is left over, while the stride is 1 in
                // either case.
                EXPECT_EQ(record.p == nullptr, c.rest.empty()) << c.what;
            } else {
                // The string form yields a handle even when the rest is empty, unlike the null
                // pointer in the record.
                ASSERT_NE(restString, nullptr);
                EXPECT_EQ(BytesOf(restString), c.rest) << c.what;
                DSDisposeHandle(reinterpret_cast<DSHandle>(restString));
            }
            DSDisposeHandle(array);
        }
    }
}

TEST_F(FlattenEntryPointsTest, UnflattenFailures) {
    TDR const ints = TD(Array({-1}, I32()));
    // Declares three elements but holds two, 12 bytes in all, so the read runs out of input within
    // the array.
    Bytes const truncated = Cat({U32(3), U32(1), U32(2)});
    // Starts with one element, so that the check after the failures can tell an emptied array from
    // one left as it was.
    DSHandle array = Keep(NewArray<int32_t>({1}, {5}, 4));
    MgErr err = 0;
    auto const length = static_cast<int32_t>(truncated.size());
    // Failure shows in the returned offset too: one past the length, here 13, which a successful
    // read of 12 bytes cannot reach.
    EXPECT_EQ(UnFlattenDataTDR(truncated.data(), 0, ints, &array, length, 0, nullptr, kBigEndianizer, &err),
              length + 1);
    EXPECT_NE(err, mgNoErr);
    MgErr endianErr = 0;
    EXPECT_EQ(UnFlattenDataEndianTDR(truncated.data(), 0, ints, &array, length, 0, nullptr, 0, &endianErr),
              length + 1);
    // Both entry points must report the same code for the same truncated input, whether the byte
    // order is passed as an object or as a number.
    EXPECT_EQ(endianErr, err);
    // After a failed read the array is null or has size zero, so a caller never sees elements that
    // were not filled in.
    EXPECT_TRUE(!array || Word(array, 0) == 0);
    Bytes const whole = Cat({U32(1), U32(7), {0xEE}});
    // The offset stops after the array, at 4 + 4 = 8, and leaves the ninth byte unread. The error
    // pointer may be null.
    EXPECT_EQ(UnFlattenDataTDR(whole.data(), 0, ints, &array, 9, 0, nullptr, kBigEndianizer, nullptr), 8);
}

TEST_F(FlattenEntryPointsTest, BoundedFlattenStopsAtTheEnd) {
    TDR const td = TD(Cluster({I32(), String(), Num(0x0A)}));
    DSHandle const text = Keep(NewText("bounded"));
    size_t const at = sizeof(void*);
    // Offsets follow the pointer size: 0, 8 and 16 with 8-byte pointers, 0, 4 and 8 with 4-byte
    // ones. The integer takes a full pointer-sized slot so that the handle after it is aligned.
    Datum const d = Datum(at + sizeof(void*) + 8).At<int32_t>(0, 3).At<DSHandle>(at, text).At(2 * at, 1.5);
    int32_t const n = FlatSizeTDR(td, d.Data(), 0);
    ASSERT_EQ(n, 4 + 4 + 7 + 8);
    // Exactly the room the datum needs, on the heap so that a write past
    // it is caught.
    auto* whole = new uint8_t[static_cast<size_t>(n)];
    // Set to a nonzero value first, so the check for mgNoErr proves that success is written and
    // not merely left unset.
    MgErr err = 1;
    EXPECT_EQ(FlattenDataTDR(whole, static_cast<uint32_t>(n), td, d.Data(), 0, &err), whole + n);
    EXPECT_EQ(err, mgNoErr);
    delete[] whole;
    // One byte too few: the write has to stop with error 74 and a cursor inside the buffer, where
    // an unchecked Float64 would run one byte past the end.
    auto* shorter = new uint8_t[static_cast<size_t>(n - 1)];
    uint8_t* const end = FlattenDataTDR(shorter, static_cast<uint32_t>(n - 1), td, d.Data(), 0, &err);
    EXPECT_EQ(err, 74);
    EXPECT_LE(end, shorter + n - 1);
    delete[] shorter;
}

TEST_F(FlattenEntryPointsTest, GatherContiguityAndFlatHandles) {
    TDR const elt = TD(I32());
    int32_t const values[] = {1, 2, 3};
    // Each chunk is a count and a pointer to its elements. Together they must supply the 3
    // elements that dims declares.
    FlattenGatherChunk const chunks[] = {{2, values}, {1, values + 2}};
    int32_t const dims[] = {3};
    uint8_t out[16] = {};
    MgErr err = 1;
    EXPECT_EQ(FlattenArrayGather(out, out + 16, elt, 1, dims, 2, chunks, &err), out + 16);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(Bytes(out, out + 16), Cat({U32(3), U32(1), U32(2), U32(3)}));
    int32_t const tooBig[] = {-1};
    uint8_t untouched[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // A negative dimension moves the cursor over the 4 bytes of its size, but nothing is stored,
    // as the 0xEE fill shows.
    EXPECT_EQ(FlattenArrayGather(untouched, untouched + 8, elt, 1, tooBig, 2, chunks, &err), untouched + 4);
    EXPECT_EQ(Bytes(untouched, untouched + 8), Bytes(8, 0xEE));
    // With 15 bytes the size and two elements fit, 12 bytes in all. The third would need 16, so
    // the cursor stays at the last whole element.
    EXPECT_EQ(FlattenArrayGather(out, out + 15, elt, 1, dims, 2, chunks, &err), out + 12);
    EXPECT_EQ(err, 74);

    // Pairs of size and stride in bytes, outermost dimension first. A row of 2 elements of 4 bytes
    // spans 8, so an outer stride of 8 leaves no gap and one of 12 leaves 4 bytes between rows.
    int32_t const contiguous[] = {3, 8, 2, 4};
    int32_t const strided[] = {3, 12, 2, 4};
    EXPECT_TRUE(IsSubArrayContiguous(contiguous, 2, 4));
    EXPECT_FALSE(IsSubArrayContiguous(strided, 2, 4));

    DSHandle h = DSNewHandle(8);
    EXPECT_EQ(SetFlatHandleSize(&h, 16), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 16);
    // Size zero is represented by a null handle, not by an empty one, and growing from null makes
    // a new handle. Both resizing calls keep this rule.
    EXPECT_EQ(SetFlatHandleSize(&h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(SetFlatHandleSizeClr(&h, 4), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Word(h, 0), 0);
    EXPECT_EQ(SetFlatHandleSizeClr(&h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);
}

TEST_F(FlattenEntryPointsTest, TargetSizesAndSlots) {
    // Target sizes do not follow the host's pointer width: 8 bytes for a number and a string leave
    // room only for a 4-byte handle. The next cluster holds 6 bytes and is padded to 8.
    EXPECT_EQ(TargetDataSize(TD(Cluster({Num(0x01), String()}))), 8);
    EXPECT_EQ(TargetDataSize(TD(Cluster({I32(), Num(0x02)}))), 8);
    EXPECT_EQ(TargetDataSize(TD(Num(0x0A))), 8);
    // Has to come before the lookups below, which read the slots that this call fills.
    ASSERT_EQ(InstallDataGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(519), reinterpret_cast<uintptr_t>(&FlattenInZBStr_OldForNMEEndnzr));
    EXPECT_EQ(GenCallbackSlotRoutine(520), reinterpret_cast<uintptr_t>(&UnFlattenZBStrConvert_OldEndnzr));
    for (int32_t slot : {517, 518, 521, 723, 724})
        EXPECT_NE(GenCallbackSlotRoutine(slot), 0u) << slot;
}

// The least size of a type whose fixed strings declare more than 31 bits
// of characters stays at the largest instead of wrapping.
TEST_F(FlattenEntryPointsTest, LeastSizeOfHugeFixedStringsSaturates) {
    Bytes const fixed = String(int32_t(0xFFFFFFF0u));
    // With null data the size comes from the type alone. One string still fits in 31 bits, 4 +
    // 0x7FFFFFF0 = 0x7FFFFFF4, but two or three of them pass INT32_MAX and are held there.
    EXPECT_EQ(FlatSizeTDR(TD(fixed), nullptr, 0), 4 + 0x7FFFFFF0);
    EXPECT_EQ(FlatSizeTDR(TD(Cluster({fixed, fixed})), nullptr, 0), INT32_MAX);
    EXPECT_EQ(FlatSizeTDR(TD(Desc(0x64, Cat({U16(3), fixed}))), nullptr, 0), INT32_MAX);
}

}  // namespace ZB_FILE_LOCAL
