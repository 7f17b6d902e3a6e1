// Download of VIs and libraries by the host: the generator's VI files sent
// as the host sends them, loaded from memory under the download folder and
// bound to the host's channel, and what the target answers.
#include <gtest/gtest.h>

#include <functional>

#include "data/flatten/ZBDataWriter.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/memory/OutputBuf.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathText.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/download/RTAttachRun.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/download/RTVISignatures.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

using RTDownloadTest = RTHostLoadTest;

TEST_F(RTDownloadTest, AFixtureVIIsAnsweredThenShownItsStateAndStaysRunnable) {
    ZB_SKIP_WITHOUT_CODE();
    std::vector<Sent> const sent = Download(TailOf("sum.vi"));
    // The answer, the VI's state, and the status of the host's new panel.
    ASSERT_EQ(sent.size(), 3u) << Describe(sent) << Reports();
    EXPECT_EQ(sent[0].opCode, uint32_t(kOpDownLoadAck));
    EXPECT_EQ(sent[0].error, 0);
    EXPECT_EQ(sent[0].result, 1u);
    EXPECT_EQ(sent[0].hostChannelID, kHost);
    EXPECT_EQ(sent[0].ansSeqNo, m_seq);
    EXPECT_EQ(sent[1].opCode, uint32_t(kOpVIStateInfo));
    EXPECT_EQ(sent[1].channelID, sent[0].channelID);
    EXPECT_NE(sent[1].channelID, 0u);
    EXPECT_EQ(sent[2].opCode, uint32_t(kOpUpdateFPObserverStatus));
    EXPECT_EQ(sent[2].channelID, sent[0].channelID);
    VirtualInstrument* const vi = InMemory("sum.vi");
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(sent[0].linkObj, vi->GetLinkObj());
    EXPECT_NE(vi->GetExecState() & 0xF, 0u) << "runnable";
    EXPECT_EQ(PathText(vi->Identity().GetPath()), "/c/vis/sum.vi") << "placed under RTTarget.VIPath";
    FPObserver* const local = GetLocalFPObserver(vi);
    ASSERT_NE(dynamic_cast<RZBEmbeddedFPObserver*>(local), nullptr);
    EXPECT_EQ(local->Status(), kFPObsDefaultControl);
    EXPECT_EQ(gRTCachedVISignaturesList.count(vi), 1u);
    EXPECT_EQ(ChannelCount(), 1);
}

TEST_F(RTDownloadTest, TheSameVIAgainBindsTheChannelAnswers1011AndCanBeAttached) {
    ZB_SKIP_WITHOUT_CODE();
    DownloadTail const t = TailOf("sum.vi");
    ASSERT_EQ(Download(t)[0].error, 0);
    VirtualInstrument* const vi = InMemory("sum.vi");
    m_reports.clear();
    std::vector<Sent> const again = Download(t);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].opCode, uint32_t(kOpDownLoadAck));
    EXPECT_EQ(again[0].error, kDownloadFailedErr);
    EXPECT_EQ(again[0].linkObj, vi->GetLinkObj());
    EXPECT_TRUE(m_reports.contains("FinishDownLoad: dsH == NULL"));
    EXPECT_EQ(InMemory("sum.vi"), vi) << "nothing loaded";
    std::vector<Sent> const attached = Attach("sum.vi", kHost);
    ASSERT_FALSE(attached.empty());
    EXPECT_EQ(attached[0].opCode, uint32_t(kOpAttachAck));
    EXPECT_EQ(attached[0].error, 0);
}

TEST_F(RTDownloadTest, AnotherSignatureOfAVIInMemoryAnswers1051) {
    ZB_SKIP_WITHOUT_CODE();
    DownloadTail t = TailOf("sum.vi");
    ASSERT_EQ(Download(t)[0].error, 0);
    t.signature[0] ^= 0xFF;
    std::vector<Sent> const sent = Download(t, kHost + 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].error, kDownloadOtherSignatureErr);
    EXPECT_EQ(sent[0].linkObj, nullptr);
}

TEST_F(RTDownloadTest, Word280LoadsASecondCopyBesideTheOneInMemory) {
    ZB_SKIP_WITHOUT_CODE();
    DownloadTail t = TailOf("sum.vi");
    ASSERT_EQ(Download(t)[0].error, 0);
    VirtualInstrument* const first = InMemory("sum.vi");
    t.loadCopy = 1;
    std::vector<Sent> const sent = Download(t, kHost + 1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].error, 0);
    ASSERT_NE(sent[0].linkObj, nullptr);
    EXPECT_NE(sent[0].linkObj, first->GetLinkObj()) << "a VI of its own";
    auto* const copy = static_cast<VILinkObj*>(sent[0].linkObj)->GetVI();
    EXPECT_EQ(PathText(copy->Identity().GetPath()), "/c/vis/sum.vi") << "beside the first";
    EXPECT_EQ(InMemory("sum.vi"), first);
    EXPECT_EQ(ChannelCount(), 2);
}

TEST_F(RTDownloadTest, RefusedDownloadsAnswer1011Or1003AndLeaveNothing) {
    struct Case {
        char const* what;
        char const* fixture;
        std::function<void(DownloadTail&)> change;
        uint32_t host;
        MgErr answer;
        bool needsCode;
    } const cases[] = {
        {"no host channel", "sum.vi", [](DownloadTail&) {}, 0, kDownloadFailedErr, false},
        {"an image for another processor", "bad/powe.vi", [](DownloadTail& t) { t.name = "powe.vi"; }, kHost,
         kDownloadFailedErr, false},
        {"an image that is no resource file", "sum.vi", [](DownloadTail& t) { t.image.assign(64, 0x5A); }, kHost,
         kDownloadFailedErr, false},
        {"a lying block length", "sum.vi", [](DownloadTail& t) { t.lengthOverride[4] = 1 << 24; }, kHost,
         kDownloadFailedErr, false},
        {"a VI that cannot run", "main.vi", [](DownloadTail&) {}, kHost, kDownloadBadVIErr, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsCode && !kBlobsBuilt)
            continue;
        DownloadTail t = TailOf(c.fixture);
        c.change(t);
        std::vector<Sent> const sent = Download(t, c.host);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].opCode, uint32_t(kOpDownLoadAck));
        EXPECT_EQ(sent[0].error, c.answer);
        EXPECT_EQ(sent[0].result, 1u);
        EXPECT_EQ(sent[0].linkObj, nullptr);
        EXPECT_EQ(InMemory(t.name), nullptr);
        EXPECT_EQ(ChannelCount(), 0);
        CleanUpTestSet(0, 0, Context());
    }
}

// A download that fails after the VI was loaded closes it again and frees
// its channel: the same download, retried, fails the same way, and the
// mended one loads.
TEST_F(RTDownloadTest, AFailureAfterTheLoadLeavesNothingAndTheDownloadCanBeRetried) {
    ZB_SKIP_WITHOUT_CODE();
    struct Case {
        char const* what;
        std::function<void(DownloadTail&)> spoil;
        char const* report;
    } const cases[] = {
        {"debug data of no node table's size",
         [](DownloadTail& t) {
             t.instrState = 0x20000200;
             t.debugData = Bytes(3, 1);
         },
         "FinishDownLoad: incorrect debugDataHandleSize"},
        {"a probe of a signal the host never sent",
         [](DownloadTail& t) { t.signalChannel = kHost + 9; }, "FinishDownLoad: invalid signalDSH"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadTail spoilt = TailOf("sum.vi");
        c.spoil(spoilt);
        size_t const signatures = gRTCachedVISignaturesList.size();
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt == 0 ? "first" : "retried");
            m_reports.clear();
            std::vector<Sent> const sent = Download(spoilt);
            ASSERT_EQ(sent.size(), 1u) << Describe(sent);
            EXPECT_EQ(sent[0].opCode, uint32_t(kOpDownLoadAck));
            EXPECT_EQ(sent[0].error, kDownloadFailedErr);
            EXPECT_EQ(sent[0].linkObj, nullptr);
            EXPECT_TRUE(m_reports.contains(c.report)) << Reports();
            EXPECT_EQ(InMemory("sum.vi"), nullptr);
            EXPECT_EQ(ChannelCount(), 0);
            EXPECT_EQ(gRTCachedVISignaturesList.size(), signatures);
        }
        std::vector<Sent> const mended = Download(TailOf("sum.vi"));
        ASSERT_FALSE(mended.empty());
        EXPECT_EQ(mended[0].error, 0) << "the mended download loads";
        Header(kOpCloseInstrument, 0, mended[0].channelID);
        EXPECT_EQ(DoCloseInstrument(m_conn), 1);
        Drain();
    }
}

// The host's node flags (4 bytes a node) replace the data space's when the
// host's instrument state says debug-capable and has the debug-data bit.
TEST_F(RTDownloadTest, DebugDataMustHaveTheNodeTablesSize) {
    ZB_SKIP_WITHOUT_CODE();
    constexpr uint32_t kDebugState = 0x20000200;
    ASSERT_NE(Downloaded("sum.vi"), nullptr);
    int32_t const nodes = InMemory("sum.vi")->GetDataBlock()->Header()->tableACount;
    DownloadTail wrong = TailOf("sum.vi", "sum-a.vi");
    wrong.instrState = kDebugState;
    wrong.debugData = Bytes(size_t(4 * nodes + 4), 1);
    std::vector<Sent> const refused = Download(wrong, kHost + 1);
    ASSERT_EQ(refused.size(), 1u) << Describe(refused);
    EXPECT_EQ(refused[0].error, kDownloadFailedErr);
    EXPECT_EQ(InMemory("sum-a.vi"), nullptr) << "closed again";
    EXPECT_TRUE(m_reports.contains("FinishDownLoad: incorrect debugDataHandleSize"));
    if (nodes == 0)
        GTEST_SKIP() << "sum.vi has no node flags to replace";
    DownloadTail right = TailOf("sum.vi", "sum-b.vi");
    right.instrState = kDebugState;
    for (int32_t i = 0; i < 4 * nodes; ++i)
        right.debugData.push_back(uint8_t(i % 4 == 3 ? 0 : 0x40 + i));
    ASSERT_EQ(Download(right, kHost + 2)[0].error, 0);
    DSHeader const* const h = InMemory("sum-b.vi")->GetDataBlock()->Header();
    EXPECT_EQ(std::memcmp(h->tableA, right.debugData.data(), right.debugData.size()), 0);
}

TEST_F(RTDownloadTest, AVIPathOfTheHostIsKeptInItsLinkObject) {
    ZB_SKIP_WITHOUT_CODE();
    DownloadTail t = TailOf("sum.vi");
    Path_t** host = nullptr;
    std::string const text = "/host/project/sum.vi";
    ASSERT_EQ(FTextToPath(text.data(), int32_t(text.size()), &host), mgNoErr);
    t.path.resize(size_t(FFlattenPath(host, nullptr)));
    FFlattenPath(host, t.path.data());
    FDestroyPath(&host);
    ASSERT_EQ(Download(t)[0].error, 0);
    VirtualInstrument* const vi = InMemory("sum.vi");
    ASSERT_NE(vi->GetLinkObj()->DownloadPath(), nullptr);
    EXPECT_EQ(PathText(vi->GetLinkObj()->DownloadPath()), text);
    EXPECT_EQ(PathText(vi->Identity().GetPath()), "/c/vis/sum.vi") << "placed on the target all the same";
}

// The library download's tail: the identity flattened, then the image.
Bytes LibraryTail(ZBContext* context, std::string const& name, std::string const& image) {
    Bytes const p = NameBytes(name);
    OwnedPath rel(NewPath(fRelPath, {name}));
    LinkIdentity const id(p.data(), context, rel.get(), LinkIdentity::kNotArchiveMember);
    Bytes flat(4096);
    uint32_t written = 0;
    {
        StaticOutputBuf out(flat.data(), uint32_t(flat.size()));
        ZBDataWriter writer(&out, 0x08208002, 0, kBigEndianizer);
        EXPECT_EQ(id.Flatten(&writer, nullptr), mgNoErr);
        written = out.GetBytesWritten();
    }
    flat.resize(written);
    AppendBlock(flat, Bytes(image.begin(), image.end()));
    Bytes tail;
    AppendBlock(tail, flat);
    return tail;
}

TEST_F(RTDownloadTest, ALibraryIsAnswered1102WhetherOrNotItLoads) {
    struct Case {
        char const* what;
        char const* name;
        std::string image;
        bool loads;
    } const cases[] = {
        {"a library", "demo.zblib",
         "<?xml version='1.0'?>\n<Library Type='Library' ZBVersion='8208001'>\n</Library>\n", true},
        {"text that is no library", "other.zblib", "not a library", false},
    };
    uint32_t host = 0x70;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes const tail = LibraryTail(Context(), c.name, c.image);
        Header(kOpDownLoadZBLib, ++host, 0, int32_t(tail.size()));
        EXPECT_EQ(FinishDownLoadZBLib(m_conn, tail.data(), int32_t(tail.size())), 1);
        std::vector<Sent> const sent = Drain();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].opCode, uint32_t(kOpDownLoadZBLibAck));
        EXPECT_EQ(sent[0].result, 1u);
        EXPECT_EQ(sent[0].error == 0, c.loads) << sent[0].error;
        EXPECT_EQ(sent[0].hostChannelID, c.loads ? host : 0u);
        EXPECT_EQ(sent[0].linkObj != nullptr, c.loads);
        if (!sent[0].linkObj)
            continue;
        // Closed again by the host: the notice carries both channel numbers.
        auto* const library = static_cast<DownLoadableLinkObj*>(sent[0].linkObj);
        uint32_t const channel = uint32_t(library->GetEzbChannel());
        ASSERT_NE(channel, 0u);
        EXPECT_EQ(library->Purgeability(), 1) << "one protection while the channel is open";
        Header(kOpCloseZBLib, 0, channel);
        EXPECT_EQ(DoCloseZBLib(m_conn), 1);
        std::vector<Sent> const closed = Drain();
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].opCode, uint32_t(kOpZBLibClosed));
        EXPECT_EQ(closed[0].channelID, channel);
        EXPECT_EQ(closed[0].hostChannelID, host);
        EXPECT_EQ(ChannelCount(), 0);
    }
    // A truncated tail is the reader's error, answered all the same.
    Bytes const cut = {0, 0, 1, 0, 1, 2};
    Header(kOpDownLoadZBLib, ++host, 0, int32_t(cut.size()));
    EXPECT_EQ(FinishDownLoadZBLib(m_conn, cut.data(), int32_t(cut.size())), 1);
    std::vector<Sent> const sent = Drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].error, 0);
}

TEST_F(RTDownloadTest, WithoutAContextOrProtocolNothingIsAnsweredAndReadingStops) {
    RTEmbConnection* const conn = m_conn;
    Bytes const tail = TailOf("sum.vi").Build();
    Header(kOpDownLoad, kHost, 0, int32_t(tail.size()));
    conn->context = nullptr;
    EXPECT_EQ(FinishDownLoad(conn, tail.data(), int32_t(tail.size())), 0);
    EXPECT_EQ(FinishDownLoadZBLib(conn, tail.data(), int32_t(tail.size())), 0);
    EXPECT_TRUE(m_reports.contains("ZBContext or ProtocolObj lost!!"));
    conn->context = Context();
    EXPECT_TRUE(Drain().empty());
}

}  // namespace ZB_FILE_LOCAL
