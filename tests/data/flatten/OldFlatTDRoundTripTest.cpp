// Descriptors written by the writer read back by the reader at the same
// version, on both sides of every version at which their form changes, and
// the old single flat forms byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/mutation/TypeMutation.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Writes descriptors with ZBDataWriter at a chosen version and reads them back with ZBDataReader
// at the same one. WrittenTD gives the bytes and MeasuredTD runs the same write against a
// preflight buffer, so the count returned, the count measured and the bytes produced can be
// compared. One test does this at each version in kBoundaries. The other compares the output with
// literal old forms, because a mistake shared by writer and reader would survive a round trip. The
// fixture installs the type mutation services before a test body builds its descriptors.
class OldFlatTDRoundTripTest : public KeptHandlesTest {
protected:
    OldFlatTDRoundTripTest() { InstallTypeMutationServices(); }
};

// Gives the big-endian bytes of td at version. The writer's own count goes out through returned,
// so the caller can hold it against the length of the result.
Bytes WrittenTD(TDR const& td, uint32_t version, uint32_t* returned) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    *returned = writer.WriteTD(td);
    EXPECT_EQ(writer.GetError(), mgNoErr) << std::hex << version;
    DSHandle h = out.GetHandle(false);
    // A null handle becomes an empty result here, so the caller sees a size mismatch and not a
    // crash.
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
}

// Has to agree with WrittenTD for the same arguments, since a caller that sizes a buffer this way
// and then writes would otherwise run short. The buffer's count and the writer's return value are
// checked against each other on the way.
uint32_t MeasuredTD(TDR const& td, uint32_t version) {
    PreflightOutputBuf measure;
    ZBDataWriter writer(&measure, version, 0, kBigEndianizer);
    uint32_t const n = writer.WriteTD(td);
    EXPECT_EQ(measure.GetBytesWritten(), n) << std::hex << version;
    return n;
}

// The versions on both sides of each change of form the reader knows: of
// the old flat form, of the kind-8 layout, of the type-list form and of the
// saved function record.
constexpr uint32_t kBoundaries[] = {
    0x04502003, 0x04502004, 0x04502005, 0x04502007, 0x04502008, 0x06001fff, 0x06002000, 0x06002054, 0x06002055,
    0x06002068, 0x06002069, 0x06004022, 0x06004023, 0x06006011, 0x06006012, 0x06102000, 0x06102001, 0x06102004,
    0x06102005, 0x06102007, 0x06102008, 0x06102024, 0x06102025, 0x06502041, 0x06502042, 0x07006053, 0x07006054,
    0x07108000, 0x07108001, 0x08002034, 0x08002035, 0x08002046, 0x08002047, 0x08002088, 0x08002089, 0x08002125,
    0x08002126, 0x08002127, 0x08002142, 0x08002143, kLastFlatTDVersion, kLastFlatTDVersion + 1, 0x08006014,
    0x08006015, 0x0820600F, 0x08206010, gZBVersion,
};

// Neighbouring versions such as 0x06002054 and 0x06002055 are both tried, so a writer and reader
// that switch form one version apart disagree on one of them.
TEST_F(OldFlatTDRoundTripTest, EveryKindReadsBackAtEveryBoundary) {
    struct Case {
        char const* what;
        Bytes td;
    } const cases[] = {
        {"Boolean", Bool()},
        {"string", String()},
        {"tag", Desc(0x37, Cat({U32(0xFFFFFFFF), U16(1)}))},
        {"variant", Desc(0x53)},
        {"Boolean array", Array({-1}, Bool())},
        {"{Boolean, string}", Cluster({Bool(), String()})},
        {"queue of strings", Refnum(18, String())},
        {"user-defined refnum", Refnum(20, Cat({{0, 0}, {3, 'c', 'l', 's'}}))},
        {"application reference", Refnum(8, Cat({U16(1), U16(0)}))},
        {"VI reference of a strict type", Refnum(8, Cat({U16(2), U16(1), Function({String(), Bool()})}))},
        {"named cluster", Named(Cluster({I32(), String()}), "pair")},
        {"named string", Named(String(), "text")},
        {"named tag", Named(Desc(0x37, Cat({U32(0xFFFFFFFF), U16(1)})), "tag")},
        {"named variant", Named(Desc(0x53), "any")},
        {"named user-defined refnum", Named(Refnum(20, Cat({{0, 0}, {3, 'c', 'l', 's'}})), "ref")},
    };
    for (Case const& c : cases) {
        TDR const td = TD(c.td);
        // Stops on a descriptor that could not be built, since comparing an empty one with an
        // empty result would prove nothing.
        ASSERT_FALSE(td.IsEmpty()) << c.what;
        for (uint32_t version : kBoundaries) {
            uint32_t returned = 0;
            Bytes const bytes = WrittenTD(td, version, &returned);
            EXPECT_EQ(returned, bytes.size()) << c.what << std::hex << " " << version;
            EXPECT_EQ(MeasuredTD(td, version), bytes.size()) << c.what << std::hex << " " << version;
            MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
            ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
            TDR const back = reader.ReadTD();
            EXPECT_EQ(reader.GetError(), mgNoErr) << c.what << std::hex << " " << version;
            // The reader has to consume exactly what was written. Stopping early or running on
            // could still give an equal descriptor, but would misplace whatever follows it in a
            // stream.
            EXPECT_EQ(input.GetBytesRead(), bytes.size()) << c.what << std::hex << " " << version;
            // The comparison is with the current form even where the old bytes hold less. A string
            // written at 0x04502004 has no dimension, for example, and the reader has to supply
            // it.
            EXPECT_EQ(back.CmpTD(td, 0), 0) << c.what << std::hex << " " << version;
        }
    }
}

// The old forms themselves, byte for byte.
TEST_F(OldFlatTDRoundTripTest, OldFormsAreWrittenByteForByte) {
    // Here td is in the current form and written is what the writer must make of it at version.
    struct Case {
        char const* what;
        Bytes td;
        uint32_t version;
        Bytes written;
    } const cases[] = {
        {"string without its dimension", String(), 0x04502004, Desc(0x30)},
        {"string with it", String(), 0x04502005, String()},
        {"16-bit Boolean", Bool(), 0x04502003, Desc(0x20)},
        {"tag without its kind", Desc(0x37, Cat({U32(0xFFFFFFFF), U16(1)})), 0x06006011, Desc(0x37, U32(0xFFFFFFFF))},
        {"variant of the old code", Desc(0x53), 0x06002054, Desc(0x84, U16(1))},
        {"short user-defined refnum", Refnum(20, Cat({{0, 0}, {3, 'c', 'l', 's'}})), 0x08002034,
         Desc(0x70, Cat({U16(20), {3, 'c', 'l', 's'}}), 0x01)},
        {"VI reference's connector pane", Refnum(8, Cat({U16(2), U16(1), Function({String()})})), 0x04502004,
         Refnum(8, Cat({U16(2), Function({Desc(0x30)})}))},
        {"VI reference's connector pane with its tail", Refnum(8, Cat({U16(2), U16(1), Function({String()})})),
         0x06102005, Refnum(8, Cat({U16(2), Desc(kFunctionCode, Cat({U16(1), U16(0), U16(0), String(), U32(0)}))}))},
        {"VI reference of 8.0.2126", Refnum(8, Cat({U16(2), U16(1), Function({String()})})), 0x08002126,
         Refnum(8, Cat({U16(2), Function({String()})}))},
        {"VI reference of 8.0.2127", Refnum(8, Cat({U16(2), U16(1), Function({String()})})), 0x08002127,
         Refnum(8, Cat({U16(2), U16(1), Function({String()})}))},
    };
    for (Case const& c : cases) {
        uint32_t returned = 0;
        // A tag at 0x06006011, for instance, loses its trailing U16(1) and keeps just the
        // 0xFFFFFFFF word. The VI reference lacks the U16(1) before its function type at
        // 0x08002126 and has it one version later.
        EXPECT_EQ(WrittenTD(TD(c.td), c.version, &returned), c.written) << c.what;
    }
}

}  // namespace ZB_FILE_LOCAL
