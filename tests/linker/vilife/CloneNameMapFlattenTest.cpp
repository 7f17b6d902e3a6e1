// The saved clone name map: written and read back, read sorted, every
// truncation and every oversized count refused with nothing made, another
// tag read as an empty map, and the map read from a VI file's resource.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "linker/records/SaveInfoFields.h"
#include "linker/vilife/CloneFixture.h"
#include "linker/vilife/CloneNameMapFlatten.h"
#include "linker/vilife/CloneNames.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ZBResFile.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// Builds the saved form of a clone name map by hand, reads it back and checks what comes out.
// Put32, PutEntry and Saved lay down big-endian bytes: a header of tag and count, then the
// entries. Read passes such bytes to UnflattenCloneNameMap and keeps the result in m_read, which
// the fixture owns. The tests compare that map with what was written, cut the bytes short or
// overstate a count. The last test goes through a resource file into the source VI's own map
// instead.
void Put32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(v >> shift));
}

// One saved entry: cNum, objId, callerCNum and the caller's names.
void PutEntry(Bytes& b, int32_t cNum, int32_t objId, int32_t callerCNum, std::vector<std::string> const& names) {
    Put32(b, static_cast<uint32_t>(cNum));
    Put32(b, static_cast<uint32_t>(objId));
    Put32(b, static_cast<uint32_t>(callerCNum));
    Put32(b, static_cast<uint32_t>(names.size()));
    for (std::string const& n : names) {
        // A name is one length byte and its characters, so names passed in must stay within 255
        // characters.
        b.push_back(static_cast<uint8_t>(n.size()));
        b.insert(b.end(), n.begin(), n.end());
    }
}

// The count is written as given and not checked against the entries that follow, which lets a test
// claim more than it supplies.
Bytes Saved(uint32_t count) {
    Bytes b;
    Put32(b, kCloneNameMapTag);
    Put32(b, count);
    return b;
}

class CloneNameMapFlattenTest : public CloneTest {
protected:
    void TearDown() override {
        delete m_read;
        CloneTest::TearDown();
    }
    MgErr Read(Bytes const& bytes) {
        // UnflattenCloneNameMap refuses a slot that already holds a map, so the map of an earlier
        // read goes first. The null also lets a test see that a refused read made nothing.
        delete m_read;
        m_read = nullptr;
        MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The reader must be big-endian to match Put32, and its context A() is the one the callers
        // are expected in.
        ZBDataReader reader(&input, kCloneNameMapVersion, A(), 0, kBigEndianizer);
        return UnflattenCloneNameMap(&m_read, &reader, m_source->Identity());
    }
    static std::string Caller(VINameMap const& e) { return NameOf(e.callerIdentity); }

    CloneNameMap* m_read = nullptr;
};

TEST_F(CloneNameMapFlattenTest, AnUnsortedMapReadsSortedWithItsCallersInTheVIsContext) {
    // The numbers 3, 1, 2, 4 come out as 4, 1, 3, 2: the caller's qualified name orders first, so
    // "B.vi" precedes "lib.zblib:A.vi", and cNum has no part in the order.
    Bytes b = Saved(4);
    PutEntry(b, 3, 30, 0, {"B.vi"});
    PutEntry(b, 1, 10, 2, {"A.vi"});
    PutEntry(b, 2, 20, 0, {"lib.zblib", "A.vi"});
    PutEntry(b, 4, 5, 0, {"A.vi"});
    ASSERT_EQ(Read(b), mgNoErr);
    ASSERT_NE(m_read, nullptr);
    ASSERT_EQ(m_read->Size(), 4);
    struct Want {
        char const* caller;
        int32_t callerCNum, objId, cNum;
    } const want[] = {{"A.vi", 0, 5, 4}, {"A.vi", 2, 10, 1}, {"B.vi", 0, 30, 3}, {"lib.zblib:A.vi", 0, 20, 2}};
    for (int32_t i = 0; i < 4; ++i) {
        VINameMap const& e = *m_read->At(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(Caller(e), want[i].caller);
        EXPECT_EQ(e.callerCNum, want[i].callerCNum);
        EXPECT_EQ(e.objId, want[i].objId);
        EXPECT_EQ(e.cNum, want[i].cNum);
        // The saved entry has no field for the patched mark or a parked clone, so both must come
        // back clear.
        EXPECT_EQ(e.patched, 0);
        EXPECT_EQ(e.cachedClone, nullptr);
        EXPECT_EQ(e.callerIdentity.GetContext(), A());
        EXPECT_EQ(e.callerIdentity.GetPath(), nullptr);
    }
}

TEST_F(CloneNameMapFlattenTest, AWrittenMapReadsBackAsItWas) {
    LinkIdentity id;
    int32_t n = 0;
    // The sites are caller clone 7 with node 70, 3 with 30 and 9 with 90. They get the numbers 1,
    // 2 and 3, but the sorted map lists them as 2, 1, 3.
    for (int32_t objId : {7, 3, 9})
        ASSERT_EQ(NewCloneName(m_source, &id, &n, Ident("C.vi", A()), objId, objId * 10, 1), mgNoErr);
    HandleOutputBuf out(0);
    BinDataWriter writer(&out, kBigEndianizer);
    ASSERT_EQ(FlattenCloneNameMap(*Map(), &writer), mgNoErr);
    DSHandle h = out.GetHandle(true);
    ASSERT_NE(h, nullptr);
    // The bytes are copied out first, because the test disposes the handle before it reads them
    // back.
    Bytes const bytes(*h, *h + DSGetHandleSize(h));
    DSDisposeHandle(h);
    ASSERT_EQ(Read(bytes), mgNoErr);
    ASSERT_EQ(m_read->Size(), Map()->Size());
    for (int32_t i = 0; i < Map()->Size(); ++i) {
        EXPECT_EQ(VINMCallerVIAndNodeCompare(*m_read->At(i), *Map()->At(i), true), 0);
        EXPECT_EQ(m_read->At(i)->callerIdentity, Map()->At(i)->callerIdentity);
    }
    // The form is the documented one, big-endian.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), Saved(3));
}

TEST_F(CloneNameMapFlattenTest, EveryTruncationIsRefusedAndMakesNothing) {
    Bytes b = Saved(2);
    PutEntry(b, 1, 10, 0, {"A.vi"});
    PutEntry(b, 2, 20, 0, {"lib.zblib", "B.vi"});
    // The whole form must read well first, so that each refusal below is due to the cut alone.
    ASSERT_EQ(Read(b), mgNoErr);
    // The form has 60 bytes: 8 of header, 21 for the first entry and 31 for the second. The cuts
    // run from 0 to 59; the one at 29 ends cleanly after the first entry and is refused because
    // the count says 2.
    for (size_t size = 0; size < b.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_NE(Read(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size))), mgNoErr);
        EXPECT_EQ(m_read, nullptr);
    }
}

TEST_F(CloneNameMapFlattenTest, CountsTheBytesCannotHoldAreRefusedBeforeAnythingIsMade) {
    struct Case {
        char const* what;
        Bytes bytes;
    };
    // Written field by field, as PutEntry would put the true number of names where the huge one
    // belongs.
    Bytes hugeNames = Saved(1);
    Put32(hugeNames, 1);
    Put32(hugeNames, 10);
    Put32(hugeNames, 0);
    Put32(hugeNames, 0x7FFFFFFF);
    Bytes negativeNames = hugeNames;
    // The last four bytes are the name count. Its top byte goes from 0x7F to 0xFF, which makes the
    // count 0xFFFFFFFF, or -1 as a signed number.
    negativeNames[negativeNames.size() - 4] = 0xFF;
    Case const cases[] = {
        {"entries", Saved(0x7FFFFFFF)},
        {"negative entries", Saved(0x80000000)},
        {"more entries than bytes", [] {
             // Three entries need at least 48 bytes even without names, and only the 21 of one
             // entry follow.
             Bytes b = Saved(3);
             PutEntry(b, 1, 1, 0, {"A.vi"});
             return b;
         }()},
        {"names", hugeNames},
        {"negative names", negativeNames},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.bytes), kBadSavedCount);
        EXPECT_EQ(m_read, nullptr);
    }
}

TEST_F(CloneNameMapFlattenTest, AnotherTagReadsAsAnEmptyMapAndBadSlotsAreRefused) {
    Bytes other;
    Put32(other, 0x58585858);
    // No entries follow this count of 5, so the read succeeds only if the count is disregarded
    // after a foreign tag.
    Put32(other, 5);
    ASSERT_EQ(Read(other), mgNoErr);
    ASSERT_NE(m_read, nullptr);
    EXPECT_EQ(m_read->Size(), 0);

    MemInputBuf input(other.data(), static_cast<uint32_t>(other.size()));
    ZBDataReader reader(&input, kCloneNameMapVersion, A(), 0, kBigEndianizer);
    // Called directly, because Read would empty the slot first; m_read still holds the empty map
    // from above.
    EXPECT_EQ(UnflattenCloneNameMap(&m_read, &reader, m_source->Identity()), mgArgErr) << "the slot holds a map";
    EXPECT_EQ(UnflattenCloneNameMap(nullptr, &reader, m_source->Identity()), mgArgErr);
    CloneNameMap* none = nullptr;
    EXPECT_EQ(UnflattenCloneNameMap(&none, nullptr, m_source->Identity()), mgArgErr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(CloneNameMapFlattenTest, TheVIsMapComesFromItsFilesResource) {
    ResFile* file = nullptr;
    ASSERT_EQ(ResFileFactory::RNewMemFile(&file, FourCharCode("ZBCR"), FourCharCode("ZBTF")), mgNoErr);
    // Declared before the reader, so that the reader is destroyed while the file still exists.
    std::unique_ptr<ResFile> owned(file);
    RFReader reader(file);
    EXPECT_EQ(ReadCloneNameMap(m_source, 0, &reader), mgNoErr) << "no resource";
    EXPECT_EQ(Map(), nullptr);

    Bytes b = Saved(2);
    PutEntry(b, 2, 20, 0, {"B.vi"});
    PutEntry(b, 1, 10, 0, {"A.vi"});
    ASSERT_EQ(file->RAddPtr(b.data(), static_cast<int32_t>(b.size()), kCloneNameMapTag, 0, nullptr), mgNoErr);
    ASSERT_EQ(file->RAddPtr(b.data(), 0, kCloneNameMapTag, 1, nullptr), mgNoErr);
    // Ten bytes are the header and two bytes of the first entry, too few for the two entries it
    // counts.
    ASSERT_EQ(file->RAddPtr(b.data(), 10, kCloneNameMapTag, 2, nullptr), mgNoErr);
    ASSERT_EQ(ReadCloneNameMap(m_source, 0, &reader), mgNoErr);
    ASSERT_NE(Map(), nullptr);
    ASSERT_EQ(Map()->Size(), 2);
    EXPECT_EQ(Caller(*Map()->At(0)), "A.vi");
    EXPECT_EQ(Map()->At(0)->cNum, 1);
    // A call site read from the file keeps its number.
    LinkIdentity id;
    int32_t n = 0;
    ASSERT_EQ(NewCloneName(m_source, &id, &n, Ident("B.vi", A()), 0, 20, 1), mgNoErr);
    // The numbers 1 and 2 are both held, so a new call site would get 3; a 2 shows that the entry
    // from the file was found.
    EXPECT_EQ(n, 2);

    EXPECT_EQ(ReadCloneNameMap(m_source, 1, &reader), mgArgErr) << "an empty resource";
    // A failed read also takes away the map that was there before, here the two entries read from
    // resource 0.
    EXPECT_EQ(Map(), nullptr);
    EXPECT_EQ(ReadCloneNameMap(m_source, 2, &reader), kBadSavedCount) << "a cut one";
    EXPECT_EQ(Map(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
