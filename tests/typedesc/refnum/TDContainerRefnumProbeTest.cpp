// The probe texts of notifier and queue refnum data: the status of the
// refnum decides the engine's text, and only a probe makes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr int32_t kProbe = 0x4;
constexpr char kReport[] = "New refnum type... need to add support here.";

TDContainerRefnumImp const* ContainerImp(TDR const& td) {
    return dynamic_cast<TDContainerRefnumImp const*>(td.GetTDImpPtr().get());
}

std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), static_cast<size_t>(LHStrLen(h))) : "";
}

// Status queries, the String descriptor and the engine's texts for a test.
class ProbeTextTest : public testing::Test {
protected:
    ProbeTextTest() : m_saved(GetTDServices()) {
        TDServices& services = GetTDServices();
        services.builtInTD = [](int32_t entry) { return entry == 15 ? FromFlat(String()) : TDR(); };
        services.copyLStr = [](LStrHandle src, LStrHandle* dst) {
            return LStrFromPtr(dst, LHStrLen(src), src ? LStrBuf(*src) : nullptr);
        };
        services.notifierStatus = Query;
        services.queueStatus = Query;
        EXPECT_EQ(EnsureProcessZone(), mgNoErr);
        EXPECT_EQ(InitResourceManager(), mgNoErr);
        EXPECT_EQ(RNewMemFile(&m_file, 0x5A42434Cu, 0x5A425446u), mgNoErr);
        AddText(13000, "unnamed %x");
        AddText(13001, "no refnum");
        AddText(13002, "not found %x");
        AddText(13003, "stale %x");
        m_previous = SetEngineRsrcFile(m_file);
    }
    ~ProbeTextTest() override {
        SetEngineRsrcFile(m_previous);
        RCloseFile(m_file);
        GetTDServices() = m_saved;
        s_status = mgNoErr;
        s_name = nullptr;
    }

    void AddText(int32_t id, char const* text) {
        auto const n = static_cast<uint32_t>(std::strlen(text));
        UHandle h = DSNewHandle(n + 1);
        ASSERT_NE(h, nullptr);
        (*h)[0] = static_cast<uint8_t>(n);
        std::memcpy(*h + 1, text, n);
        ASSERT_EQ(RAdd(h, m_file, kRsrcTypeSTR, id, reinterpret_cast<ConstPStr>("")), mgNoErr);
    }

    static MgErr Query(ZBContext*, uint32_t, LStrHandle* name) {
        if (s_name)
            LStrFromPtr(name, static_cast<int32_t>(std::strlen(s_name)), s_name);
        return s_status;
    }

    // The text the refnum datum gives, or the result when it is not 0.
    static std::string Probe(TDR const& refnum, uint32_t cookie, MgErr* err) {
        LStrHandle dst = nullptr;
        *err = ContainerImp(refnum)->RefnumToProbeString(nullptr, &cookie, &dst);
        std::string const text = Text(dst);
        if (dst)
            DSDisposeHandle(reinterpret_cast<UHandle>(dst));
        return text;
    }

    static inline MgErr s_status = mgNoErr;
    static inline char const* s_name = nullptr;
    TDServices m_saved;
    RsrcFile_t* m_file = nullptr;
    RsrcFile_t* m_previous = nullptr;
};

TEST_F(ProbeTextTest, TheStatusOfTheRefnumDecidesTheText) {
    struct Case {
        char const* what;
        uint32_t cookie;
        MgErr status;
        char const* name;
        MgErr result;
        char const* text;
    } const cases[] = {
        // The engine's texts are formatted by its printf, whose hex is upper-case.
        {"refnum 0", 0, mgNoErr, "ignored", mgNoErr, "no refnum"},
        {"a named queue", 0x1a2b, mgNoErr, "name", mgNoErr, "name - 0x1a2b"},
        {"without a name", 0x1a2b, mgNoErr, nullptr, mgNoErr, "unnamed 1A2B"},
        {"an empty name", 0x1a2b, mgNoErr, "", mgNoErr, "unnamed 1A2B"},
        {"not found", 0x1a2b, mgArgErr, nullptr, mgNoErr, "not found 1A2B"},
        {"stale", 0x1a2b, 1491, nullptr, mgNoErr, "stale 1A2B"},
        {"stale too", 0x1a2b, 1492, nullptr, mgNoErr, "stale 1A2B"},
        {"another error", 0x1a2b, 7, nullptr, 7, ""},
    };
    for (Case const& c : cases) {
        s_status = c.status;
        s_name = c.name;
        for (TDR const& refnum : {TDR(TDRQueueRefnum()), TDR(TDRNotifierRefnum())}) {
            MgErr err = mgNoErr;
            EXPECT_EQ(Probe(refnum, c.cookie, &err), c.text) << c.what;
            EXPECT_EQ(err, c.result) << c.what;
        }
    }
    // Another kind: reported, and taken as not found.
    CapturedReports reports;
    MgErr err = mgNoErr;
    EXPECT_EQ(Probe(TDRUserEventRefnum(), 0x10, &err), "not found 10");
    EXPECT_EQ(err, mgNoErr);
    EXPECT_TRUE(reports.contains(kReport));
    // Without the engine's texts the probe text fails.
    SetEngineRsrcFile(nullptr);
    EXPECT_EQ(Probe(TDRQueueRefnum(), 0, &err), "");
    EXPECT_NE(err, mgNoErr);
}

TEST_F(ProbeTextTest, OnlyAProbeTurnsNotifierAndQueueDataIntoText) {
    TDR const string = FromFlat(String());
    uint32_t const zero = 0;
    for (TDR const& refnum : {TDR(TDRNotifierRefnum()), TDR(TDRQueueRefnum())}) {
        LStrHandle dst = nullptr;
        EXPECT_EQ(refnum.CopyDataConvert(string, &zero, &dst, kProbe), mgNoErr);
        EXPECT_EQ(Text(dst), "no refnum");
        CapturedReports reports;
        EXPECT_EQ(refnum.CopyDataConvert(string, &zero, &dst, 0), mgArgErr);
        EXPECT_EQ(reports.count(), 1u);
        EXPECT_EQ(Text(dst), "no refnum") << "left alone";
        if (dst)
            DSDisposeHandle(reinterpret_cast<UHandle>(dst));
        uint32_t const cookie = 0xC00C1E;
        int32_t number = 0;
        EXPECT_EQ(refnum.CopyDataConvert(FromFlat(I32()), &cookie, &number, kProbe), mgNoErr);
        EXPECT_EQ(static_cast<uint32_t>(number), cookie);
    }
    for (TDR const& refnum : {TDR(TDRUserEventRefnum()), TDR(TDRFIFORefnum())}) {
        CapturedReports reports;
        LStrHandle dst = nullptr;
        EXPECT_EQ(refnum.CopyDataConvert(string, &zero, &dst, kProbe), mgArgErr);
        EXPECT_EQ(dst, nullptr);
        EXPECT_EQ(reports.count(), 1u);
    }
}

}  // namespace ZB_FILE_LOCAL
