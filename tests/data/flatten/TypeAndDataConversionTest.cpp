// A type string and its flattened datum converted together between the
// oldest form and the 7.0.8 one.
#include "data/flatten/TypeAndDataConversion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/report/NativeBytes.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Converts a type string and its flattened datum together, to the oldest form when the last
// argument is true and back to the current one when it is false. A type string here is a handle
// with a native 32-bit count of 16-bit words before the descriptor, and a datum is a string handle
// with a byte count. The builders make these, with a false word count where a test wants one,
// while TypeOf and DataOf read results back by their stored counts. The tests own the handles they
// make and free them through Dispose.
UHandle NewTypeString(Bytes const& td, int32_t words) {
    UHandle h = DSNewHClr(static_cast<uint32_t>(4 + td.size()));
    zb::StoreNative<int32_t>(*h, words);
    if (!td.empty())
        MoveBlock(td.data(), *h + 4, static_cast<uint32_t>(td.size()));
    return h;
}

UHandle NewTypeString(Bytes const& td) {
    // The count is in words, so a bare four-byte descriptor gets 2.
    return NewTypeString(td, static_cast<int32_t>(td.size() / 2));
}

LStrHandle NewData(Bytes const& bytes) {
    auto h = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(4 + bytes.size())));
    (*h)->cnt = static_cast<int32_t>(bytes.size());
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy((*h)->str, bytes.data(), bytes.size());
    return h;
}

Bytes TypeOf(UHandle h) {
    // Doubles the word count to get bytes. The stored count decides the range, so this suits only
    // strings whose count fits the handle.
    return Bytes(*h + 4, *h + 4 + 2 * zb::LoadNative<int32_t>(*h));
}

Bytes DataOf(LStrHandle h) {
    return Bytes((*h)->str, (*h)->str + (*h)->cnt);
}

void Dispose(UHandle h) {
    DSDisposeHandle(h);
}

void Dispose(LStrHandle h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

class TypeAndDataConversionTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTypeMutationServices(); }

    DataServicesScope m_scope;

    // The current cluster {Boolean, string, Int32} and its datum {true, "hi", 42}.
    Bytes const m_currentType = Cluster({Bool(), String(), I32()});
    // The same cluster in the old form: a Boolean of code 0x20, a string without its dimension,
    // and an unchanged Int32.
    Bytes const m_oldType = Cluster({Desc(0x20), Desc(0x30), I32()});
    // Eleven bytes: one for the Boolean, four for the length 2, two of text and four for 42.
    Bytes const m_currentData = {0x01, 0, 0, 0, 2, 'h', 'i', 0, 0, 0, 42};
};

TEST_F(TypeAndDataConversionTest, BothDirectionsOnACluster) {
    UHandle tIn = NewTypeString(m_currentType);
    UHandle tOld = DSNewHClr(0);
    LStrHandle dIn = NewData(m_currentData);
    LStrHandle dOld = NewData({});
    ASSERT_EQ(ConvertTypeAndData(tIn, tOld, dIn, dOld, 0, true), mgNoErr);
    EXPECT_EQ(TypeOf(tOld), m_oldType);
    Bytes const oldData = DataOf(dOld);
    ASSERT_EQ(oldData.size(), m_currentData.size() + 1) << "the Boolean is a 16-bit word";
    // Skips the Boolean on both sides, two bytes in the old form and one in the current. The
    // string and the Int32 must be identical after it.
    EXPECT_EQ(Bytes(oldData.begin() + 2, oldData.end()), Bytes(m_currentData.begin() + 1, m_currentData.end()));
    // Any nonzero word counts as true here; the round trip below shows that it comes back as 1.
    EXPECT_NE(oldData[0] | oldData[1], 0);

    UHandle tBack = DSNewHClr(0);
    LStrHandle dBack = NewData({});
    ASSERT_EQ(ConvertTypeAndData(tOld, tBack, dOld, dBack, 0, false), mgNoErr);
    EXPECT_EQ(TypeOf(tBack), m_currentType);
    EXPECT_EQ(DataOf(dBack), m_currentData);

    ASSERT_EQ(ConvertTypeAndData(tOld, nullptr, dOld, dBack, 0, false), mgNoErr) << "a local type output";
    EXPECT_EQ(DataOf(dBack), m_currentData);
    // Null data handles are accepted as a pair. The output still holds the current type from
    // before, so finding the old one proves it was replaced.
    ASSERT_EQ(ConvertTypeAndData(tIn, tBack, nullptr, nullptr, 0, true), mgNoErr) << "the type alone";
    EXPECT_EQ(TypeOf(tBack), m_oldType);
    for (UHandle h : {tIn, tOld, tBack})
        Dispose(h);
    for (LStrHandle h : {dIn, dOld, dBack})
        Dispose(h);
}

TEST_F(TypeAndDataConversionTest, BadInputIsRefused) {
    Bytes truncated = m_currentData;
    // Six bytes end after the first letter, although the length word promises two.
    truncated.resize(6);
    struct Case {
        char const* what;
        Bytes type;
        // The value -2 asks the loop for the true word count; other values are stored as they
        // stand.
        int32_t words;
        Bytes data;
        // Sets the data count to 1000 after the handle is built, far past what it holds.
        bool lieAboutData;
    } const cases[] = {
        {"count past the handle", m_currentType, 40, m_currentData, false},
        {"negative count", m_currentType, -1, m_currentData, false},
        {"malformed string descriptor", Cluster({Desc(0x30, U16(0))}), 4, m_currentData, false},
        {"descriptor of a bad code", Desc(0xEE), 2, m_currentData, false},
        {"data too short", m_currentType, -2, truncated, false},
        {"data count past its handle", m_currentType, -2, m_currentData, true},
        {"data but no type", {}, 0, m_currentData, false},
        {"a fixed string longer than the data could hold", Cluster({Bool(), String(static_cast<int32_t>(0xFFFF0053)), I32()}), -2,
         m_currentData, false},
        {"a bounded string of two gigabytes", Cluster({Bool(), String(0x7B337DFF), I32()}), -2,
         m_currentData, false},
        {"one array element holding a gigabyte", Array({-1}, Cluster({String(0x40000000), I32()})), -2,
         {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    // Each input is tried in both directions, and both must give mgArgErr. The string cases at the
    // end declare sizes that the few data bytes could never fill.
    for (Case const& c : cases) {
        UHandle tIn = NewTypeString(c.type, c.words == -2 ? static_cast<int32_t>(c.type.size() / 2) : c.words);
        LStrHandle dIn = NewData(c.data);
        if (c.lieAboutData)
            (*dIn)->cnt = 1000;
        LStrHandle dOut = NewData({});
        UHandle tOut = DSNewHClr(0);
        EXPECT_EQ(ConvertTypeAndData(tIn, tOut, dIn, dOut, 0, false), mgArgErr) << c.what;
        EXPECT_EQ(ConvertTypeAndData(tIn, tOut, dIn, dOut, 0, true), mgArgErr) << c.what;
        Dispose(tIn);
        Dispose(tOut);
        Dispose(dIn);
        Dispose(dOut);
    }
    LStrHandle dIn = NewData(m_currentData);
    LStrHandle dOut = NewData({});
    EXPECT_EQ(ConvertTypeAndData(nullptr, nullptr, dIn, dOut, 0, true), mgArgErr) << "no type string";
    // With no type and no data there is no work and no error, whereas data without a type, just
    // above, cannot be interpreted.
    EXPECT_EQ(ConvertTypeAndData(nullptr, nullptr, nullptr, nullptr, 0, true), mgNoErr) << "nothing to do";
    // The handle has only its four count bytes, yet claims 11 words.
    UHandle countOnly = NewTypeString({}, 11);
    EXPECT_EQ(ConvertTypeAndData(countOnly, nullptr, nullptr, nullptr, 0, true), mgArgErr) << "words not there";
    Dispose(countOnly);
    Dispose(dIn);
    Dispose(dOut);
}

}  // namespace ZB_FILE_LOCAL
