// The application methods that read a VI file without loading it: on a
// fixture VI file, and on every truncated copy of it, which must answer an
// error without reading past the bytes there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "context/app/TargetRefRequests.h"
#include "context/target/ContextLink.h"
#include "linker/base/LoadState.h"
#include "panel/load/VIFileFixture.h"
#include "panel/load/VITypeResource.h"
#include "server/vis/app/AppMethods.h"
#include "server/vis/app/VIInfoFromDisk.h"
#include "support/LStrTestSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

constexpr uint32_t kVersion = 0x08208002;

class VIInfoFromDiskTest : public VIFileTest {
protected:
    // A save record with a signature at 52 and a user-code identifier at 80.
    static Bytes Record() {
        Bytes b = SaveRecord(kVersion);
        for (int i = 0; i < 16; ++i) {
            b[52 + i] = static_cast<uint8_t>('A' + i);
            b[80 + i] = static_cast<uint8_t>('a' + i);
        }
        return b;
    }
    std::vector<Res> Fixture() {
        return {{FourCharCode("ZBSR"), 0, Record()},
                {FourCharCode("TITL"), 0, PStrBytes("Fixture Title")},
                {FourCharCode("STRG"), 0, {'a', 'b', 'o', 'u', 't'}},
                {FourCharCode("HIST"), 0, Words({2, 0, 23})}};
    }
    MgErr Call(int32_t selector, Path_t** path, void* p0, void* p2) {
        ZBObjParamRec recs[3];
        recs[0].data = p0;
        recs[1].data = &path;
        recs[2].data = p2;
        return AppDoMethodImplementation(nullptr, selector, 3, recs, PropMethOptions(), nullptr, nullptr, nullptr);
    }
    std::string Text(int32_t selector, Path_t** path, MgErr* err) {
        LStrHandle h = nullptr;
        *err = Call(selector, path, selector == 2183 || selector == 2184 ? &h : nullptr,
                    selector == 2183 || selector == 2184 ? nullptr : &h);
        std::string const s = LStrText(h);
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return s;
    }
};

TEST_F(VIInfoFromDiskTest, ReadsTheFixture) {
    WriteResFile("/c/v/fixture.vi", Fixture());
    OwnedPath path = EnginePath("/c/v/fixture.vi");
    MgErr err = 1;
    EXPECT_EQ(Text(2053, path.get(), &err), "Fixture Title");
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(Text(2054, path.get(), &err), "about");
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(Text(2184, path.get(), &err), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(Text(2183, path.get(), &err), "abcdefghijklmnop");
    EXPECT_EQ(err, mgNoErr);
    int32_t version = 0;
    EXPECT_EQ(Call(2041, path.get(), &version, nullptr), mgNoErr);
    EXPECT_EQ(static_cast<uint32_t>(version), kVersion);
    int32_t revision = 0;
    EXPECT_EQ(Call(2182, path.get(), nullptr, &revision), mgNoErr);
    EXPECT_EQ(revision, 23);
    uint8_t probe = 1;
    EXPECT_EQ(Call(2144, path.get(), nullptr, &probe), 1043);
    EXPECT_EQ(probe, 0);
    // Without its outputs nothing is read.
    EXPECT_EQ(Call(2053, nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(GetVIInfoFromDisk(path.get(), 2000, &version, &revision), mgArgErr);
    EXPECT_EQ(gUnattended, 0);
}

// The connector pane's signature is the CRC-32 of its flat descriptor
// (int32: 00 04 00 03) in both forms; a file without one answers 1.
TEST_F(VIInfoFromDiskTest, ConnectorPaneSignatures) {
    std::vector<Res> withPane = Fixture();
    withPane[0].bytes = SaveRecord(kLastFlatTypeResVersion);
    withPane.push_back({FourCharCode("CPTM"), 0, flat::Desc(0x03)});
    WriteResFile("/c/v/pane.vi", withPane);
    WriteResFile("/c/v/bare.vi", Fixture());
    OwnedPath pane = EnginePath("/c/v/pane.vi");
    OwnedPath bare = EnginePath("/c/v/bare.vi");
    RegisterTypeDescFamilies();
    ZBContext* const saved = gEditorZBContext;
    gEditorZBContext = A();
    for (int32_t selector : {2107, 2143}) {
        SCOPED_TRACE(selector);
        uint32_t crc = 0;
        EXPECT_EQ(Call(selector, pane.get(), nullptr, &crc), mgNoErr);
        EXPECT_EQ(crc, 0xBF44267Au);
        crc = 7;
        EXPECT_EQ(Call(selector, bare.get(), nullptr, &crc), mgArgErr);
        EXPECT_EQ(crc, 0u);
        EXPECT_EQ(Call(selector, nullptr, nullptr, &crc), mgArgErr);
        EXPECT_EQ(Call(selector, pane.get(), nullptr, nullptr), mgNoErr) << "nothing to write, nothing read";
    }
    gEditorZBContext = saved;
}

TEST_F(VIInfoFromDiskTest, TruncatedCopiesAnswerAnError) {
    Bytes const whole = ImageOf(Fixture());
    ASSERT_GT(whole.size(), 64u);
    OwnedPath path = EnginePath("/c/v/cut.vi");
    for (std::size_t n = 0; n < whole.size(); n += 1 + n / 16) {
        SCOPED_TRACE(n);
        {
            std::ofstream out(m_box.Host("/c/v/cut.vi"), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<char const*>(whole.data()), static_cast<std::streamsize>(n));
        }
        MgErr err = mgNoErr;
        Text(2053, path.get(), &err);
        EXPECT_NE(err, mgNoErr);
        Text(2184, path.get(), &err);
        EXPECT_NE(err, mgNoErr);
        int32_t revision = -1;
        EXPECT_NE(Call(2182, path.get(), nullptr, &revision), mgNoErr);
    }
}

}  // namespace ZB_FILE_LOCAL
