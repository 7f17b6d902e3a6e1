// The work of sizing and writing an array datum: elements whose flattened
// size does not depend on their datum are sized once, whatever their count,
// the others one by one, and elements that flatten to nothing are not
// walked; either way the size is what the writer writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/core/ArraySizing.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/container/TDArrayHandles.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Counts every FlatSize and WriteData asked of it, the nested ones included.
class CountingWriter : public ZBDataWriter {
public:
    CountingWriter(OutputBuf* buffer, uint32_t version) : ZBDataWriter(buffer, version, 0, kBigEndianizer) {}
    int32_t FlatSize(TDR const& td, void const* data) override {
        ++sizings;
        return ZBDataWriter::FlatSize(td, data);
    }
    void WriteData(TDR const& td, void const* data, int32_t count) override {
        ++writes;
        ZBDataWriter::WriteData(td, data, count);
    }
    int32_t sizings = 0;
    int32_t writes = 0;
};

struct Sized {
    int32_t size = 0;
    int32_t sizings = 0;
    uint32_t written = 0;
    int32_t writes = 0;
    MgErr err = mgNoErr;
};

// A one-dimensional array of count zero-filled elements, or a view over
// all of them, sized and written at the version.
class ArrayOf {
public:
    ArrayOf(Bytes const& elt, int32_t count) : m_array(TD(Array({-1}, elt))) {
        TDR const eltTD = TD(elt);
        int32_t const header = ArrayHeaderSize(eltTD, 1);
        int32_t const e = eltTD.DataSizeCore(0);
        m_handle = DSNewHClr(static_cast<uint32_t>(header + count * e));
        std::memcpy(*m_handle, &count, sizeof count);
        // The view: the first element, then one (size, stride) pair.
        m_view = TDRArray(m_array.GetTDImpPtr(), 1).AsSubArray();
        uint8_t* const first = *m_handle + header;
        std::memcpy(m_viewDatum, &first, sizeof first);
        std::memcpy(m_viewDatum + sizeof first, &count, sizeof count);
        std::memcpy(m_viewDatum + sizeof first + 4, &e, sizeof e);
    }
    ~ArrayOf() { DSDisposeHandle(m_handle); }
    ArrayOf(ArrayOf const&) = delete;
    ArrayOf& operator=(ArrayOf const&) = delete;

    Sized Size(bool view, uint32_t version) const {
        TDR const& td = view ? m_view : m_array;
        void const* const datum = view ? static_cast<void const*>(m_viewDatum) : &m_handle;
        Sized out;
        PreflightOutputBuf counter;
        CountingWriter sizer(&counter, version);
        out.size = sizer.FlatSize(td, datum);
        out.sizings = sizer.sizings;
        HandleOutputBuf buffer(0);
        CountingWriter writer(&buffer, version);
        writer.WriteData(td, datum, 1);
        out.written = buffer.GetBytesWritten();
        out.writes = writer.writes;
        out.err = sizer.GetError() ? sizer.GetError() : writer.GetError();
        return out;
    }

private:
    TDR m_array;
    TDR m_view;
    DSHandle m_handle = nullptr;
    uint8_t m_viewDatum[sizeof(void*) + 8] = {};
};

constexpr int32_t kFew = 2;
constexpr int32_t kMany = 1000;

class ZBDataWriterWorkTest : public KeptHandlesTest {
protected:
    // What the descriptors of pointers report on the way is not tested here.
    CapturedReports m_reports;
};

TEST_F(ZBDataWriterWorkTest, ElementsWhoseSizeIgnoresTheirDatumAreSizedOnce) {
    constexpr uint32_t kOldVariants = 0x06002054;
    struct Case {
        char const* what;
        Bytes elt;
        uint32_t version;
        int32_t each;  // flattened bytes of one zero-filled element
        bool once;
    } const cases[] = {
        {"Int32", I32(), gZBVersion, 4, true},
        {"C string pointer", Desc(0x34), gZBVersion, 4, true},
        {"pointer", Desc(0x80), gZBVersion, 4, true},
        {"cluster of a byte and a pointer", Cluster({Num(0x05), Desc(0x34)}), gZBVersion, 5, true},
        {"measurement data without a cluster", MeasureData(2, Desc(0x00)), gZBVersion, 0, true},
        {"time stamp", MeasureData(6, Cluster({I32(), I32(), I32(), I32()})), gZBVersion, 16, true},
        {"variant in the old zero form", Desc(0x53), kOldVariants, 16, true},
        {"plain refnum", Refnum(1, Desc(0x03)), gZBVersion, 4, true},
        {"string", String(), gZBVersion, 4, false},
        {"variant", Desc(0x53), gZBVersion, 20, false},
    };
    for (Case const& c : cases) {
        ArrayOf const few(c.elt, kFew);
        ArrayOf const many(c.elt, kMany);
        for (bool view : {false, true}) {
            Sized const a = few.Size(view, c.version);
            Sized const b = many.Size(view, c.version);
            std::string const what = std::string(c.what) + (view ? " (view)" : "");
            EXPECT_EQ(b.err, mgNoErr) << what;
            EXPECT_EQ(b.size, 4 + kMany * c.each) << what;
            EXPECT_EQ(static_cast<uint32_t>(b.size), b.written) << what;
            EXPECT_EQ(static_cast<uint32_t>(a.size), a.written) << what;
            if (c.once)
                EXPECT_EQ(b.sizings, a.sizings) << what;
            else
                EXPECT_EQ(b.sizings - a.sizings, kMany - kFew) << what;
        }
    }
}

// Elements that take no memory flatten to nothing: their count, which no
// memory holds against anything, is not walked.
TEST_F(ZBDataWriterWorkTest, ElementsThatFlattenToNothingAreNotWalked) {
    struct Case {
        char const* what;
        Bytes elt;
    } const cases[] = {
        {"cluster of two voids", Cluster({Desc(0x00), Desc(0x00)})},
        {"cluster of two empty clusters", Cluster({Cluster({}), Cluster({})})},
        {"measurement data carrying two voids", MeasureData(2, Cluster({Desc(0x00), Desc(0x00)}))},
    };
    for (Case const& c : cases) {
        ArrayOf const few(c.elt, kFew);
        ArrayOf const many(c.elt, kMany);
        for (bool view : {false, true}) {
            Sized const a = few.Size(view, gZBVersion);
            Sized const b = many.Size(view, gZBVersion);
            std::string const what = std::string(c.what) + (view ? " (view)" : "");
            EXPECT_EQ(b.err, mgNoErr) << what;
            EXPECT_EQ(b.size, 4) << what;
            EXPECT_EQ(b.written, 4u) << what;
            EXPECT_EQ(b.writes, a.writes) << what;
        }
    }
}

}  // namespace ZB_FILE_LOCAL
