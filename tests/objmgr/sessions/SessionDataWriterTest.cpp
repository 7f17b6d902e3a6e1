// Sessions of by-reference refnum tags written by the data writer and read
// back through the refnum type's data reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataTDServices.h"
#include "data/flatten/RefnumFlattenHooks.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "objmgr/support/SessionTestSupport.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TDDataReader.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// A refnum followed by an Int32, as a cluster lays them out.
struct RefnumThenNumber {
    uint32_t refnum = 0;
    int32_t number = 0;
};

void PutI32(Bytes* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8_t>(v >> shift));
}

void PutText(Bytes* out, std::string const& text) {
    PutI32(out, static_cast<uint32_t>(text.size()));
    out->insert(out->end(), text.begin(), text.end());
}

class SessionDataWriterTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        m_savedHooks = GetRefnumFlattenHooks();
        m_savedServices = GetTDServices();
        InstallSessionFlattenHook();
        InstallGenericSessionServices();
        InstallDataTDServices();
        // The registry's look-up by name, as the layer above installs it:
        // an unnamed tag names no object yet.
        GetTDServices().findRefnumByName = [](LStrHandle name, void* refnum, TDR const&) -> MgErr {
            if (LHStrLen(name) > 0)
                return mgNotSupported;
            std::memset(refnum, 0, sizeof(uint32_t));
            return mgNoErr;
        };
    }
    void TearDown() override {
        SetRefnumFlattenHooks(m_savedHooks);
        GetTDServices() = m_savedServices;
        SessionTest::TearDown();
    }
    static TDR TagType() { return Type("Scope", "TagKind", 29); }
    static TDR ClusterType() {
        TDWCluster c;
        EXPECT_EQ(mgNoErr, c.AppendEltTD(TagType()));
        EXPECT_EQ(mgNoErr, c.AppendEltTD(TDR(TDRInt32())));
        return TDR(TDRCluster(c));
    }
    // The sizing pass, then the writing pass, as a flattening does them.
    static Bytes Write(TDR const& type, void const* datum, int32_t* size, uint32_t flags = 0) {
        HandleOutputBuf buffer(0);
        ZBDataWriter writer(&buffer, gZBVersion, flags, kBigEndianizer);
        *size = writer.FlatSize(type, datum);
        writer.WriteData(type, datum, 1);
        EXPECT_EQ(mgNoErr, writer.GetError());
        DSHandle h = buffer.GetHandle(false);
        return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
    }
    // Reads the cluster back, expecting every byte taken without error.
    static RefnumThenNumber ReadBack(Bytes const& bytes) {
        MemInputBuf in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        TDDataReader reader(&in, gZBVersion, kBigEndianizer);
        RefnumThenNumber back;
        int32_t err = mgNoErr;
        EXPECT_EQ(static_cast<int32_t>(bytes.size()), ClusterType().ReadData(&reader, &back, 1, &err));
        EXPECT_EQ(mgNoErr, err);
        return back;
    }

private:
    RefnumFlattenHooks m_savedHooks;
    TDServices m_savedServices;
};

TEST_F(SessionDataWriterTest, ATagRefnumCarriesItsSessionAndReadsBack) {
    RefnumThenNumber datum;
    datum.number = 7;
    ASSERT_EQ(mgNoErr, Register(nullptr, 5, &datum.refnum, "Scope", -1, "TagKind", 29));
    Drv<void (*)(int32_t, int32_t, int32_t)>("SesDrvSetSave")(20, 0, 0);
    int32_t size = 0;
    Bytes const bytes = Write(ClusterType(), &datum, &size, 0x30);

    // Empty name, library path, empty info name, call option, the saved
    // data, then the number.
    Bytes expected;
    PutI32(&expected, 0);
    PutText(&expected, kDrvPath);
    PutI32(&expected, 0);
    PutI32(&expected, 1);
    PutI32(&expected, 20);
    for (uint32_t k = 0; k < 20; ++k)
        expected.push_back(static_cast<uint8_t>(5 + k));
    PutI32(&expected, 7);
    EXPECT_EQ(expected, bytes);
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), size);
    uintptr_t words[3] = {};
    Drv<void (*)(uintptr_t*)>("SesDrvLastWords")(words);
    EXPECT_EQ(0x30u, words[0]) << "the writer's flags";
    EXPECT_EQ(0u, words[1]);
    EXPECT_EQ(0u, words[2]);

    RefnumThenNumber const back = ReadBack(bytes);
    EXPECT_EQ(1, Count(kDrvRestores));
    ASSERT_NE(0u, back.refnum);
    EXPECT_NE(datum.refnum, back.refnum);
    EXPECT_EQ(7020u, SessionOf(back.refnum)) << "restored from the 20 bytes saved";
    EXPECT_EQ(7, back.number);
}

TEST_F(SessionDataWriterTest, ANullTagRefnumWritesTheEmptyForm) {
    RefnumThenNumber datum;
    datum.number = -2;
    int32_t size = 0;
    TDWCluster c;
    TDR const unknown = Type("None", "Unknown", 29);
    ASSERT_EQ(mgNoErr, c.AppendEltTD(unknown));
    ASSERT_EQ(mgNoErr, c.AppendEltTD(TDR(TDRInt32())));
    TDR const type{TDRCluster(c)};
    Bytes const bytes = Write(type, &datum, &size);
    Bytes expected(4, 0);
    for (uint32_t word : {0u, 0u, 1u, 0u, 0xFFFFFFFEu})
        PutI32(&expected, word);
    EXPECT_EQ(expected, bytes);
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), size);
    EXPECT_EQ(0, Count(kDrvSaveExs));
}

// Data naming a library that may not load is kept with the refnum and
// written out again unchanged.
TEST_F(SessionDataWriterTest, KeptDataIsWrittenBackUnchanged) {
    PlaceDriver("elsewhere");
    Bytes in;
    PutI32(&in, 0);
    PutText(&in, "elsewhere/drv.so");
    PutText(&in, "SesDrvInfo");
    PutI32(&in, 2);
    PutText(&in, "kep");
    PutI32(&in, 9);
    RefnumThenNumber const back = ReadBack(in);
    EXPECT_EQ(0, Count(kDrvInfos));
    ASSERT_NE(0u, back.refnum);
    EXPECT_EQ(9, back.number);
    int32_t size = 0;
    EXPECT_EQ(in, Write(ClusterType(), &back, &size));
    EXPECT_EQ(static_cast<int32_t>(in.size()), size);
}

}  // namespace ZB_FILE_LOCAL
