// The code of a code-interface node read from its VI file into a link
// object that holds it; nothing of it runs.

#include "linker/savable/CINLinkObj.h"
#include "manager/resfile/RFReadWrite.h"
#include "panel/load/CINFromFile.h"
#include "panel/load/VIFileFixture.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// Writes small resource files and has ReadCINFromFile turn them into link objects. A readable node
// needs three resources of the same name: the LIsb marker, the PLAT platform record and the ZBSB
// code. WithFile writes the file and opens m_reader on it, so the reader must be closed before the
// next file is opened.
class CINFromFileTest : public VIFileTest {
protected:
    void WithFile(std::vector<Res> const& res) {
        WriteResFile("/c/v/cin.vi", res);
        OwnedPath path = EnginePath("/c/v/cin.vi");
        ASSERT_EQ(m_reader.Open(path.get(), 1, nullptr, nullptr), mgNoErr);
    }
    void TearDown() override {
        // The reader is closed before the base class tears down the surroundings its file lives
        // in.
        m_reader.Close();
        VIFileTest::TearDown();
    }

    RFReader m_reader;
};

TEST_F(CINFromFileTest, TheLinkObjectHoldsTheCode) {
    WithFile({{FourCharCode("LIsb"), 1, {0}, "cin"},
              {FourCharCode("PLAT"), 2, {1, 2}, "cin"},
              {FourCharCode("ZBSB"), 300, {0xDE, 0xAD, 0xBE, 0xEF}, "cin"}});
    LinkIdentity id = Ident("cin", A());
    // Starts at a value other than mgNoErr, so the check proves that success is written too.
    MgErr err = 99;
    int32_t resId = 0;
    LinkObj* obj = ReadCINFromFile(&err, &id, nullptr, &m_reader, &resId);
    EXPECT_EQ(err, mgNoErr);
    ASSERT_NE(obj, nullptr);
    // The number given back is that of the code resource, 300, and not that of the marker or the
    // platform record.
    EXPECT_EQ(resId, 300);
    EXPECT_EQ(obj->GetType(), kLinkObjCIN);
    UHandle code = static_cast<CINLinkObj*>(obj)->GetCode();
    ASSERT_EQ(DSGetHandleSize(code), 4);
    EXPECT_EQ((*code)[0], 0xDE);
    // The object can also be found by identity and type, so a later search gets this same one.
    EXPECT_EQ(LinkObj::FindLinkObj(id, kLinkObjCIN), obj);
}

TEST_F(CINFromFileTest, MissingResources) {
    struct Case {
        char const* what;
        std::vector<Res> res;
        MgErr err;
        bool reported;
    };
    // A missing marker means there is no such node and stays unreported. Once the marker is there,
    // a missing partner is error 15 with a report.
    Case const cases[] = {
        {"no marker", {{FourCharCode("PLAT"), 2, {1}, "cin"}, {FourCharCode("ZBSB"), 3, {1}, "cin"}}, kNoCINErr, false},
        {"no platform record", {{FourCharCode("LIsb"), 1, {0}, "cin"}, {FourCharCode("ZBSB"), 3, {1}, "cin"}}, 15, true},
        {"no code", {{FourCharCode("LIsb"), 1, {0}, "cin"}, {FourCharCode("PLAT"), 2, {1}, "cin"}}, 15, true},
    };
    for (Case const& c : cases) {
        m_reader.Close();
        // Reports of the case before would otherwise satisfy or spoil this one's check.
        m_reports.clear();
        WithFile(c.res);
        LinkIdentity id = Ident("cin", A());
        MgErr err = mgNoErr;
        EXPECT_EQ(ReadCINFromFile(&err, &id, nullptr, &m_reader, nullptr), nullptr) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_EQ(m_reports.contains("missing resource for cin"), c.reported) << c.what;
    }
}

}  // namespace ZB_FILE_LOCAL
