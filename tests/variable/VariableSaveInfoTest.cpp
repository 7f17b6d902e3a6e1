// The shared-variable records: read and set aside inside a link-information
// block at every layout; what each layout carries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/refs/SetAsideBlockFixture.h"
#include "support/PathTestSupport.h"
#include "variable/VariableRefTypes.h"
#include "variable/VariableSaveInfo.h"

namespace ZB_FILE_LOCAL {

using namespace setaside;

// The versions just below, at and just above each limit where the layout changes (0x08006106,
// 0x08102007 and 0x08102019), then the current one.
constexpr uint32_t kVersions[] = {0x08006105, 0x08006106, 0x08006107, 0x08102006, 0x08102007,
                                  0x08102008, 0x08102018, 0x08102019, 0x0810201A, kCurrent};

std::string Hex(uint32_t v) {
    char text[16];
    // Ten characters and the terminator fit the 16 bytes.
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

class VariableRecordTest : public SetAsideBlockTest {
protected:
    void SetUp() override {
        SetAsideBlockTest::SetUp();
        // Registered after the base set-up, so that the block reader finds a reader for the
        // variable records.
        RegisterVariableRefTypes();
    }
};

TEST_F(VariableRecordTest, ARecordIsConsumedExactlyAndMakesNoReference) {
    for (uint32_t version : kVersions) {
        SCOPED_TRACE(Hex(version));
        RecordBytes const block = BlockOf(version, [&](Golden& b) { VariableRecord(b, version); });
        EXPECT_EQ(ReadBlock(block, version), mgNoErr);
        // The sentinel after the record is read correctly only if the record was consumed to its
        // exact end. It is also the only name, so the variable record left no reference behind.
        EXPECT_EQ(RefeeNames(), std::vector<std::string>{kSentinelVI});
        // Without this the next version would find the sentinel of this one still in the list.
        DropRefs();
    }
}

TEST_F(VariableRecordTest, EachLayoutCarriesItsFields) {
    for (uint32_t version : kVersions) {
        SCOPED_TRACE(Hex(version));
        ReadOutcome const o = ReadRecord(VariableLinkRef::VariableSaveInfoImpl::Read,
                                         RecordOf([&](Golden& b) { VariableRecord(b, version); }), version);
        auto const* r = As<VariableLinkRef::VariableSaveInfoImpl>(o);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Names(*r), (std::vector<std::string>{"Lib.lvlib", "var"}));
        // The GUID text is taken over only above 0x08006106.
        EXPECT_EQ(r->m_itemGuid.data1, version > 0x08006106 ? 0x01234567 : 0);
        // The third text only from 0x08102019.
        EXPECT_EQ(r->m_thirdText != nullptr, version >= 0x08102019);
        // Older layouts leave the handle null, so the text is read only where there is one.
        if (r->m_thirdText) {
            EXPECT_EQ(std::string(reinterpret_cast<char const*>((*r->m_thirdText)->str), 5), "third");
        }
        // The state only above 0x08102007.
        EXPECT_EQ(r->m_state.read, version > 0x08102007);
        // The values the golden record holds. Where the layout has no state, all five flags must
        // still be 0.
        uint8_t const flags[5] = {1, 0, 1, 1, 0};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(r->m_state.flags[i], r->m_state.read ? flags[i] : 0) << i;
    }
}

TEST_F(VariableRecordTest, CutShortOrOverLongRecordsAreTheStreamsError) {
    for (uint32_t version : {0x08006106u, 0x08102007u, kCurrent}) {
        SCOPED_TRACE(Hex(version));
        RecordBytes const whole = RecordOf([&](Golden& b) { VariableRecord(b, version); });
        // The first cut keeps the four-byte kind code and one byte more; the last one drops just
        // the final byte. Each must give an error and no record.
        for (size_t cut = 5; cut < whole.size(); ++cut) {
            ReadOutcome const o = ReadRecord(VariableLinkRef::VariableSaveInfoImpl::Read,
                                             RecordBytes(whole.begin(), whole.begin() + long(cut)), version);
            EXPECT_NE(o.err, mgNoErr) << "cut at " << cut;
            EXPECT_EQ(o.record, nullptr);
        }
    }
    Golden b;
    b.Code("VIVr").Align(4).Names({"v"}).Align(2).AbsPath({"c", "v"}).LStr("a").LStr("b").LStr(kGuidText);
    // A length of 0x7FFFFFF0 with a single byte behind it: the reader must refuse it and must not
    // claim to have consumed more than the buffer holds.
    b.I32(0x7FFFFFF0).Raw({'x'});
    ReadOutcome const o = ReadRecord(VariableLinkRef::VariableSaveInfoImpl::Read, b.Bytes(), kCurrent);
    EXPECT_NE(o.err, mgNoErr);
    EXPECT_LE(o.consumed, b.Bytes().size());
    RecordBytes block = BlockOf(kCurrent, [](Golden& g) { VariableRecord(g, kCurrent); });
    // The same at block level: with its last 40 bytes gone, the block as a whole must report an
    // error.
    block.resize(block.size() - 40);
    EXPECT_NE(ReadBlock(block, kCurrent), mgNoErr);
}

TEST_F(VariableRecordTest, WrittenAndReadBackTheRecordKeepsItsFields) {
    // Both layouts carry the GUID, the third text and the state, so comparing the written bytes
    // with the golden record covers all three.
    for (uint32_t version : {0x08102019u, kCurrent}) {
        ReadOutcome const o = ReadRecord(VariableLinkRef::VariableSaveInfoImpl::Read,
                                         RecordOf([&](Golden& b) { VariableRecord(b, version); }), version);
        // Fatal, because the record is dereferenced in the next line.
        ASSERT_NE(o.record, nullptr);
        EXPECT_EQ(Flattened(*o.record, version), RecordOf([&](Golden& b) { VariableRecord(b, version); }));
    }
}

}  // namespace ZB_FILE_LOCAL
