// The run-time transfer writer: refnum tags of by-reference-flatten kinds
// hand the object manager the data space and the datum's address, and a
// null datum is refused for every type but void.
#include <gtest/gtest.h>

#include <vector>

#include "data/flatten/FlattenEntryPoints.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/RTTransferDataWriter.h"
#include "data/flatten/RefnumFlattenHooks.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// What the object manager was asked, one call each.
struct SaveCall {
    uint32_t refnum;
    // Nonzero when bytes are to be written, zero when only their size is wanted.
    int32_t write;
    // Null when the call came through the plain writer, which has no data space to give.
    DataSpace* dsp;
    // Kept as an address to compare; it is never read through here.
    void const* datum;
};
// Global because the hooks are plain functions with no argument that leads back to the fixture.
std::vector<SaveCall> gCalls;

// Must equal the length of the text SaveRefData writes, since the expected sizes are built from
// it.
constexpr int32_t kSavedBytes = 3;

// Must agree with the text length in WriteName, or the computed size and the written bytes drift
// apart.
int32_t NameLength(void const* datum) {
    return datum ? 2 : 0;
}

// Writes the length word first and then the text. A null datum gives a zero length word and no
// text.
void WriteName(void const* datum, BinDataWriter* writer) {
    writer->WriteI32(NameLength(datum));
    if (datum)
        writer->WriteBytes("ab", 2);
}

// Records the call before anything else and returns the same size whether or not it writes, so a
// sizing pass and a writing pass agree.
int32_t SaveRefData(TDR const&, uint32_t refnum, int32_t write, DataSpace* dsp, void const* datum,
                    ZBDataWriter* writer) {
    gCalls.push_back({refnum, write, dsp, datum});
    if (write)
        writer->WriteBytes("xyz", kSavedBytes);
    return kSavedBytes;
}

// Installs the three hooks for each test and puts back an empty set afterwards, so that later
// tests do not call into these functions.
class RTTransferDataWriterTest : public KeptHandlesTest {
protected:
    RTTransferDataWriterTest() {
        gCalls.clear();
        RefnumFlattenHooks hooks;
        hooks.nameLength = NameLength;
        hooks.writeName = WriteName;
        hooks.flattenRefData = SaveRefData;
        SetRefnumFlattenHooks(hooks);
    }
    ~RTTransferDataWriterTest() override { SetRefnumFlattenHooks(RefnumFlattenHooks{}); }

    CapturedReports m_reports;
    // A non-null address to recognise in gCalls; no test reads through it. The member it points to
    // is declared below, which is fine because only its address is taken.
    DataSpace* const m_dsp = reinterpret_cast<DataSpace*>(&m_dspStandIn);
    int m_dspStandIn = 0;
};

// Runs one tag through the transfer writer and then the plain one. The bytes are the same, and the
// hook arguments are what differs.
TEST_F(RTTransferDataWriterTest, ByReferenceTagsGetTheDataSpaceAndTheDatum) {
    TDR const tag = TDRUserDefinedTagFlattenRefnum();
    uint32_t const refnums[2] = {0x1234, 0x5678};
    for (bool transfer : {true, false}) {
        gCalls.clear();
        HandleOutputBuf out(0);
        int32_t size = 0;
        {
            RTTransferDataWriter rt(&out, gZBVersion, 0, m_dsp, kBigEndianizer);
            ZBDataWriter plain(&out, gZBVersion, 0, kBigEndianizer);
            ZBDataWriter& writer = transfer ? static_cast<ZBDataWriter&>(rt) : plain;
            writer.WriteData(tag, refnums, 2);
            EXPECT_EQ(writer.GetError(), mgNoErr);
            // Sizes the first datum alone. This makes the third recorded call, the one with write
            // 0.
            size = writer.FlatSize(tag, refnums);
            EXPECT_EQ(rt.GetDsp(), m_dsp);
        }
        // Each datum: its name (4 + 2) and what the object manager saved.
        EXPECT_EQ(out.GetBytesWritten(), 2u * (6 + kSavedBytes));
        EXPECT_EQ(size, 6 + kSavedBytes);
        ASSERT_EQ(gCalls.size(), 3u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(gCalls[i].refnum, refnums[i]);
            EXPECT_EQ(gCalls[i].write, 1);
            EXPECT_EQ(gCalls[i].dsp, transfer ? m_dsp : nullptr);
            // The address has to be that of the element in the caller's array, so a writer that
            // passed a pointer to a local copy of the refnum would fail.
            EXPECT_EQ(gCalls[i].datum, transfer ? &refnums[i] : nullptr);
        }
        EXPECT_EQ(gCalls[2].write, 0);
    }
}

// A tag of a kind that does not flatten by reference writes its name only;
// a plain refnum its word, as the base writer does.
TEST_F(RTTransferDataWriterTest, OtherRefnumsAsTheBase) {
    // Four different bytes, so the plain case also shows that the word goes out in big-endian
    // order.
    uint32_t const refnum = 0x01020304;
    struct Case {
        char const* what;
        TDR td;
        Bytes bytes;
    } const cases[] = {
        {"tag", TDRUserDefinedTagRefnum(), Bytes{0, 0, 0, 2, 'a', 'b'}},
        {"plain", TDRUserDefinedRefnum(), Bytes{1, 2, 3, 4}},
    };
    for (Case const& c : cases) {
        HandleOutputBuf out(0);
        RTTransferDataWriter writer(&out, gZBVersion, 0, m_dsp, kBigEndianizer);
        writer.WriteData(c.td, &refnum, 1);
        EXPECT_EQ(writer.FlatSize(c.td, &refnum), static_cast<int32_t>(c.bytes.size())) << c.what;
        DSHandle h = out.GetHandle(false);
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), c.bytes) << c.what;
    }
    // Neither kind flattens by reference, so the object manager must not be asked, not even for a
    // size.
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(RTTransferDataWriterTest, NullDataAreRefused) {
    TDR const function = TD(Function({}));
    {
        PreflightOutputBuf out;
        ZBDataWriter plain(&out, gZBVersion, 0, kBigEndianizer);
        plain.WriteData(function, nullptr, 1);
        EXPECT_EQ(plain.GetError(), mgNoErr);
    }
    {
        PreflightOutputBuf out;
        RTTransferDataWriter rt(&out, gZBVersion, 0, nullptr, kBigEndianizer);
        // Void comes first, while the writer has no error yet; the refused function type after it
        // leaves the error set.
        rt.WriteData(TD(Desc(0x00)), nullptr, 1);
        EXPECT_EQ(rt.GetError(), mgNoErr);
        rt.WriteData(function, nullptr, 1);
        EXPECT_EQ(rt.GetError(), mgArgErr);
        EXPECT_TRUE(m_reports.contains("invalid call to RTTransferDataWriter::WriteData"));
    }
    // The writer's report comes first, then its base's.
    std::vector<CapturedReport> const all = m_reports.all();
    // Index of the first report containing the text, or -1 when there is none.
    auto at = [&](char const* text) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].text.find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    };
    // The inner block has ended, so the writer is gone and its closing reports are in. A derived
    // destructor runs before that of its base, which fixes their order.
    int const own = at("RTTransferDataWriter finished with 1 error");
    int const base = at("ZBDataWriter finished with 1 error");
    // Has to stop the test on -1, because own is used as an index below.
    ASSERT_GE(own, 0);
    EXPECT_GT(base, own);
    EXPECT_EQ(all[static_cast<size_t>(own)].level, kDPrintf);
}

// The transfer entry points size and write through this writer, stopping at
// the end of the caller's buffer.
TEST_F(RTTransferDataWriterTest, TransferEntryPoints) {
    TDR const tag = TDRUserDefinedTagFlattenRefnum();
    uint32_t const refnum = 0x1234;
    int32_t const size = TransferFlatSizeTDR(tag, &refnum, 0, m_dsp);
    EXPECT_EQ(size, 6 + kSavedBytes);
    // One byte more than needed, filled with 0xEE, so that a write past the given size shows.
    std::vector<uint8_t> out(static_cast<size_t>(size) + 1, 0xEE);
    MgErr err = mgNoErr;
    uint8_t* const end = TransferFlattenDataTDR(out.data(), static_cast<uint32_t>(size), tag, &refnum, 0, m_dsp, &err);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(end, out.data() + size);
    EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{0, 0, 0, 2, 'a', 'b', 'x', 'y', 'z', 0xEE}));
    ASSERT_EQ(gCalls.size(), 2u);
    // Call 0 came from the sizing above and call 1 from the write.
    EXPECT_EQ(gCalls[1].dsp, m_dsp);
    EXPECT_EQ(gCalls[1].datum, &refnum);
    // Eight bytes hold the name's six but leave two for the three saved ones, so the write runs
    // out inside the object manager's part.
    std::vector<uint8_t> shortOut(static_cast<size_t>(size) - 1);
    TransferFlattenDataTDR(shortOut.data(), static_cast<uint32_t>(shortOut.size()), tag, &refnum, 0, m_dsp, &err);
    EXPECT_EQ(err, 74);
}

}  // namespace ZB_FILE_LOCAL
