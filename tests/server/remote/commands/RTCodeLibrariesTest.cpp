// Code libraries from the host: the loadability test over loopback with a
// big- and a little-endian host (the test library loads by its file name
// alone and is unloaded again), and the code-interface library download of
// a target context (host channel, a second download, cut and lying tails).
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "context/execbehavior/RTOpCodes.h"
#include "linker/locate/CodeLibraries.h"
#include "platform/PlatformModules.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/RTHostFileTestSupport.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/RTResourceLibrary.h"
#include "server/remote/commands/RTCodeLibraries.h"
#include "server/remote/commands/RTCommandHandlers.h"

namespace ZB_FILE_LOCAL {

using namespace rthost;

std::string FileName(std::string const& path) {
    return path.substr(path.rfind('/') + 1);
}

class RTLoadabilityTest : public RTCommandFixture, public testing::WithParamInterface<wire::HTPHostKind> {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        m_config.SetBoolean("RTTarget.AuthRequired", false);
        Connect(GetParam());
        m_library.emplace(ZB_RT_TEST_LIBRARY);
        ASSERT_TRUE(m_library->Placed());
    }
    void TearDown() override {
        m_library.reset();
        RTCommandFixture::TearDown();
    }

    static Bytes Tail(std::vector<std::string> const& paths) {
        Bytes tail;
        AppendWord(tail, static_cast<uint32_t>(paths.size()));
        for (std::string const& p : paths) {
            Bytes const flat = FlatPath(p);
            tail.insert(tail.end(), flat.begin(), flat.end());
        }
        return tail;
    }

    // The answer's words (as the client turns them big-endian): N, then N
    // words; empty without an answer.
    std::vector<uint32_t> Test(Bytes const& tail) {
        auto const got = Exchange(Request(kOpTestDLLLoadable), tail);
        if (got.size() != 1 || got[0].header.opCode != uint32_t{kOpTestDLLLoadableAck})
            return {};
        EXPECT_EQ(got[0].header.error, 0);
        std::vector<uint32_t> words;
        for (size_t at = 0; at + 4 <= got[0].tail.size(); at += 4)
            words.push_back(WordAt(got[0].tail, at));
        return words;
    }

    // The test library in the resource folder, where a file name names it.
    std::optional<rtlib::ResourceFolderCopy> m_library;
};

TEST_P(RTLoadabilityTest, TheFirstOfTwoLibrariesLoadsByItsFileNameAndIsUnloadedAgain) {
    std::string const library = FileName(ZB_RT_TEST_LIBRARY);
    ASSERT_EQ(moduleFindByName(library.c_str()), nullptr);
    CapturedReports reports;
    EXPECT_EQ(Test(Tail({"/some/host/folder/" + library, "/c/libzbNoSuchLibrary.so"})),
              (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(moduleFindByName(library.c_str()), nullptr) << "unloaded again";
    EXPECT_TRUE(reports.contains("Path received #0: "));
    EXPECT_TRUE(reports.contains("library handle = "));
    EXPECT_TRUE(reports.contains("library is unloadable"));
}

TEST_P(RTLoadabilityTest, EachAnswerReplacesTheLastAndAHostileTailAnswersNone) {
    std::string const library = FileName(ZB_RT_TEST_LIBRARY);
    EXPECT_EQ(Test(Tail({library})), (std::vector<uint32_t>{1, 1}));
    Bytes const good = Tail({library, "/c/other.so"});
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(testing::Message() << n << " bytes");
        EXPECT_EQ(Test(Bytes(good.begin(), good.begin() + std::ptrdiff_t(n))), (std::vector<uint32_t>{0}));
    }
    Bytes huge;
    AppendWord(huge, 0x7FFFFFFF);
    EXPECT_EQ(Test(huge), (std::vector<uint32_t>{0}));
    Bytes negative;
    AppendWord(negative, 0xFFFFFFFF);
    EXPECT_EQ(Test(negative), (std::vector<uint32_t>{0}));
    EXPECT_EQ(moduleFindByName(library.c_str()), nullptr);
}

TEST_P(RTLoadabilityTest, ANameThatOnlyStartsWithTheLibrarysIsNotLoaded) {
    std::string const library = FileName(ZB_RT_TEST_LIBRARY);
    Bytes tail = Tail({"/c/" + library + "@x"});
    ASSERT_EQ(tail[tail.size() - 2], '@');
    tail[tail.size() - 2] = 0;
    EXPECT_EQ(Test(tail), (std::vector<uint32_t>{1, 0})) << "a NUL byte inside the name";
    EXPECT_EQ(moduleFindByName(library.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(HostByteOrders, RTLoadabilityTest, RTTestHostOrders(), RTTestHostOrderName);

// The library download over the wire by a host that confirmed the
// (empty) target password.
class RTZBSBWireTest : public RTCommandFixture, public testing::WithParamInterface<wire::HTPHostKind> {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        m_config.SetBoolean("RTTarget.AuthRequired", true);
        Connect(GetParam());
        ASSERT_EQ(Confirm(""), 1);
    }

    // The acknowledgement's host channel and error; none without one.
    std::optional<std::pair<uint32_t, int32_t>> Send(Bytes const& tail) {
        auto const got = Exchange(Request(kOpDownLoadZBSB), tail);
        if (got.size() != 1 || got[0].header.opCode != uint32_t{kOpDownLoadedZBSBAck})
            return std::nullopt;
        return std::make_pair(got[0].header.hostChannelID, got[0].header.error);
    }
};

TEST_P(RTZBSBWireTest, HostChannelZeroAndCutTailsAreRefused) {
    Bytes tail(kRTZBSBCodeOffset, 0);
    tail[8] = 1;
    tail[9] = 'x';
    EXPECT_EQ(Send(tail), std::make_pair(0u, 74));
    tail[3] = 9;
    EXPECT_EQ(Send(Bytes(tail.begin(), tail.end() - 1)), std::make_pair(9u, 1));
    Bytes lying = tail;
    lying[275] = 1;
    EXPECT_EQ(Send(lying), std::make_pair(9u, 1));
}

INSTANTIATE_TEST_SUITE_P(HostByteOrders, RTZBSBWireTest, RTTestHostOrders(), RTTestHostOrderName);

// The download of code-interface libraries into a target context.
class RTZBSBTest : public rtdown::RTHostLoadTest {
protected:
    static Bytes Tail(uint32_t hostChannel, std::string const& name, Bytes const& code, bool resourceForm = false) {
        Bytes tail(rtdown::Bytes(kRTZBSBCodeOffset, 0));
        rtdown::PutWord(tail, 0, hostChannel);
        rtdown::PutWord(tail, 4, resourceForm ? 1 : 0);
        Bytes const p = rtdown::NameBytes(name);
        std::copy(p.begin(), p.end(), tail.begin() + 8);
        rtdown::PutWord(tail, 268, uint32_t(code.size()));
        rtdown::PutWord(tail, 272, uint32_t(code.size()));
        tail.insert(tail.end(), code.begin(), code.end());
        return tail;
    }

    std::vector<rtdown::Sent> Send(Bytes const& tail) {
        Header(kOpDownLoadZBSB, rtdown::kHost, 0, int32_t(tail.size()));
        EXPECT_EQ(FinishDownLoadZBSB(m_conn, ArgsOf(m_conn, tail, kOpDownLoadedZBSBAck)), 1);
        return Drain();
    }

    LinkObj* Library(std::string const& name) {
        Bytes const p = rtdown::NameBytes(name);
        return FindCINLinkObj(LinkIdentity(p.data(), Context(), nullptr, LinkIdentity::kArchiveUnknown), 0);
    }

    void TearDown() override {
        for (char const* name : {"filter", "cut"})
            if (LinkObj* const library = Library(name))
                library->RemoveNoRecurse();
        rtdown::RTHostLoadTest::TearDown();
    }
};

TEST_F(RTZBSBTest, ABareImageBecomesTheLibraryAndASecondDownloadLoadsNothing) {
    Bytes const code{1, 2, 3, 4, 5};
    std::vector<rtdown::Sent> sent = Send(Tail(9, "filter", code));
    ASSERT_EQ(sent.size(), 1u) << Reports();
    EXPECT_EQ(sent[0].opCode, uint32_t(kOpDownLoadedZBSBAck));
    EXPECT_EQ(sent[0].error, 0);
    EXPECT_EQ(sent[0].hostChannelID, 9u);
    EXPECT_EQ(sent[0].ansSeqNo, m_seq);
    LinkObj* const library = Library("filter");
    ASSERT_NE(library, nullptr);
    m_reports.clear();
    sent = Send(Tail(9, "filter", Bytes{9, 9}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].error, 0);
    EXPECT_TRUE(m_reports.contains("ZBSB \"filter\" already exists"));
    EXPECT_EQ(Library("filter"), library);
}

TEST_F(RTZBSBTest, HostChannelZeroIsAnswered74WithoutALibrary) {
    std::vector<rtdown::Sent> const sent = Send(Tail(0, "filter", Bytes{1}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].error, 74);
    EXPECT_EQ(sent[0].hostChannelID, 0u);
    EXPECT_TRUE(m_reports.contains("FinishDownLoadZBSB: no hostChannelID"));
    EXPECT_EQ(Library("filter"), nullptr);
}

TEST_F(RTZBSBTest, CutAndLyingTailsAreRefusedWithoutALibrary) {
    Bytes const good = Tail(9, "cut", Bytes{1, 2, 3, 4});
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<rtdown::Sent> const sent = Send(Bytes(good.begin(), good.begin() + std::ptrdiff_t(n)));
        ASSERT_EQ(sent.size(), 1u) << n;
        EXPECT_EQ(sent[0].error, 1) << n << " bytes";
    }
    for (bool resourceForm : {false, true}) {
        for (uint32_t length : {5u, 0x80000000u, 0xFFFFFFFFu}) {
            Bytes lying = Tail(9, "cut", Bytes{1, 2, 3, 4}, resourceForm);
            rtdown::PutWord(lying, resourceForm ? 268 : 272, length);
            std::vector<rtdown::Sent> const sent = Send(lying);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].error, 1) << "length " << length << (resourceForm ? ", resource form" : "");
        }
    }
    EXPECT_EQ(Library("cut"), nullptr);
}

TEST_F(RTZBSBTest, AResourceImageWithoutTheLibrarysResourcesLoadsNothing) {
    std::vector<rtdown::Sent> const sent = Send(Tail(9, "filter", Bytes(64, 0), true));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].error, 0);
    EXPECT_EQ(Library("filter"), nullptr);
}

}  // namespace ZB_FILE_LOCAL
