// The values of all panel objects of a VI as one payload, and back: counts,
// indices and lengths that do not fit are refused before anything they
// cover is written; a value unpacked through the transfer buffer leaves no
// handle of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/numeric/ByteOrder.h"
#include "server/remote/RTPanelFixture.h"
#include "server/remote/paneldata/RTPanelPack.h"
#include "support/CapturedReports.h"
#include "support/LiveHandles.h"

namespace rtpanel {
namespace {

using Words = std::vector<int32_t>;

UHandle HandleOf(Words const& words) {
    UHandle const h = DSNewHandle(static_cast<uint32_t>(4 * words.size()));
    for (size_t i = 0; i < words.size(); ++i)
        SetALong(*h + 4 * i, words[i]);
    return h;
}

class RTPanelPackTest : public RTPanelFixture {
protected:
    void SetValues(Words const& v) {
        for (int32_t i = 0; i < kObjects; ++i)
            Value(i) = v[static_cast<size_t>(i)];
    }
    Words Values() const {
        Words v;
        for (int32_t i = 0; i < kObjects; ++i)
            v.push_back(Value(i));
        return v;
    }
    MgErr Unpack(Words const& payload, int32_t length = -1, bool direct = true) {
        UHandle const h = HandleOf(payload);
        MgErr const err =
            UnpackPanelData(H(), h, length < 0 ? static_cast<int32_t>(4 * payload.size()) : length, direct);
        DSDisposeHandle(h);
        return err;
    }
};

TEST_F(RTPanelPackTest, PackedValuesUnpackIntoTheSameObjects) {
    SetValues({11, 22, 33, 44});
    UHandle h = nullptr;
    int32_t size = 0;
    ASSERT_EQ(PackPanelData(VI(), &h, &size, false), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(size, 4 + kObjects * (8 + 4));
    EXPECT_EQ(GetALong(*h), kObjects);
    EXPECT_EQ(GetALong(*h + 4 + 12 * 2), 2);
    EXPECT_EQ(GetALong(*h + 4 + 12 * 2 + 4), 4);
    EXPECT_EQ(GetALong(*h + 4 + 12 * 2 + 8), 33);
    SetValues({0, 0, 0, 0});
    EXPECT_EQ(UnpackPanelData(H(), h, size, true), mgNoErr);
    EXPECT_EQ(Values(), (Words{11, 22, 33, 44}));
    DSDisposeHandle(h);
}

TEST_F(RTPanelPackTest, OnlyIfNotDefaultPacksNothingWhenEveryValueIsItsDefault) {
    SetValues({1, 2, 3, 4});
    for (int32_t i = 0; i < kObjects; ++i)
        Default(i) = Value(i);
    UHandle h = nullptr;
    int32_t size = -1;
    CapturedReports reports;
    EXPECT_EQ(PackPanelData(VI(), &h, &size, true), mgNoErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(reports.contains(" All opereate data are same as defaults"));
    Value(2) = 5;
    EXPECT_EQ(PackPanelData(VI(), &h, &size, true), mgNoErr);
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(reports.contains("FLAT dcoIdx = 0x2"));
    DSDisposeHandle(h);
}

TEST_F(RTPanelPackTest, AVIWithoutPanelDataPacksNothing) {
    H()->frontPanel = nullptr;
    UHandle h = nullptr;
    int32_t size = -1;
    EXPECT_EQ(PackPanelData(VI(), &h, &size, false), mgNoErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(RTPanelPackTest, PayloadsThatDoNotFitAreRefusedBeforeAnyWrite) {
    struct Case {
        char const* what;
        Words payload;
        int32_t length;  // -1: the payload's size
    };
    std::vector<Case> const cases = {
        {"a count other than the VI's", {3, 0, 4, 7, 1, 4, 7, 2, 4, 7}, -1},
        {"truncated in the last value", {4, 0, 4, 7, 1, 4, 7, 2, 4, 7, 3, 4, 7}, 50},
        {"a length past the end", {4, 0, 4, 7, 1, 4, 7, 2, 4, 7, 3, 400, 7}, -1},
        {"a negative length", {4, 0, 4, 7, 1, -4, 7, 2, 4, 7, 3, 4, 7}, -1},
        {"a length longer than the handle", {4, 0, 4, 7, 1, 4, 7, 2, 4, 7, 3, 4, 7}, 400},
        {"only the count", {4}, -1},
        {"less than the count", {4}, 3},
    };
    for (Case const& c : cases) {
        SetValues({1, 2, 3, 4});
        CapturedReports reports;
        EXPECT_EQ(Unpack(c.payload, c.length), bogusError) << c.what;
        EXPECT_EQ(Values(), (Words{1, 2, 3, 4})) << c.what;
        EXPECT_GT(reports.count(kDWarnInternal), 0u) << c.what;
    }
}

TEST_F(RTPanelPackTest, AnIndexMismatchLeavesTheObjectsBeforeItUpdated) {
    SetValues({1, 2, 3, 4});
    CapturedReports reports;
    EXPECT_EQ(Unpack({4, 0, 4, 7, 1, 4, 8, 5, 4, 9, 3, 4, 10}), bogusError);
    EXPECT_EQ(Values(), (Words{7, 8, 3, 4}));
    EXPECT_TRUE(reports.contains("dcoIndex mismatch"));
    EXPECT_EQ(reports.count(kDWarn), 0u) << "what a peer sends is reported at level 2";
}

TEST_F(RTPanelPackTest, NothingOrAZeroLengthIsNoChange) {
    SetValues({1, 2, 3, 4});
    EXPECT_EQ(UnpackPanelData(H(), nullptr, 16, true), mgNoErr);
    EXPECT_EQ(Unpack({4, 0, 4, 7}, 0), mgNoErr);
    EXPECT_EQ(Unpack({4, 0, 0, 1, 0, 2, 0, 3, 0}), mgNoErr);
    EXPECT_EQ(Values(), (Words{1, 2, 3, 4}));
}

// Object 0 holds a string, copied to a transfer buffer past the records.
class RTPanelStringTest : public RTPanelPackTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RTPanelPackTest::SetUp());
        DCORecord* const e = Entry(0);
        e->dataIndex = static_cast<int32_t>(kStringTypeEntry);
        e->eltOffset = static_cast<int32_t>(sizeof(LStrHandle));
        e->reserved28 = RecordOffset(kObjects);
        e->copyRoutine = kCopyString;
        SetDCOByte(e, zb::fpdata::kEntByteCompare, 0);
    }
    void TearDown() override {
        DSDisposeHandle(reinterpret_cast<UHandle>(TransferText()));
        TransferText() = nullptr;
        RTPanelPackTest::TearDown();
    }
    LStrHandle& TransferText() const { return *reinterpret_cast<LStrHandle*>(At(RecordOffset(kObjects))); }

    static constexpr uint8_t kCopyString = 7;
};

TEST_F(RTPanelStringTest, AStringThroughTheTransferBufferLeavesOnlyTheBuffersHandle) {
    LiveHandles const live;
    // "abcd" flattened (its length, then its bytes), the other objects unchanged.
    EXPECT_EQ(Unpack({4, 0, 8, 4, 0x61626364, 1, 0, 2, 0, 3, 0}, -1, false), mgNoErr);
    LStrHandle const text = TransferText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*text)->str), (*text)->cnt), "abcd");
    EXPECT_EQ(live.Live(), 1) << "the transfer buffer's string";
}

}  // namespace
}  // namespace rtpanel
