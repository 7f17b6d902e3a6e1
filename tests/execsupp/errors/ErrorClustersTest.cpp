// The error-cluster setters: stored status and code, and the composed
// source text with names, argument indices, extra text and the call chain.
#include "execsupp/errors/ErrorClusters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "execsupp/errors/ErrorTestSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

// Calls each error-cluster setter and compares the status, code and source text it leaves behind.
// The text is built from a source, an optional argument index, optional extra text and the call
// chain, and the table-driven test walks through these parts and their combinations. A setter is
// given a data space only when a chain is wanted, and that data space must be the one running on
// the thread. Text handles made here are freed by the test, unless the setter takes them over.
LStrHandle NewText(std::string const& text) {
    LStrHandle h = nullptr;
    LStrFromPtr(&h, static_cast<int32_t>(text.size()), text.data());
    return h;
}

class ErrorClusterTest : public ErrorsFixture {
protected:
    void TearDown() override {
        // The setters allocate the source handle and the cluster keeps it, so it is released here,
        // before the base fixture winds down.
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&m_cluster.source));
        ErrorsFixture::TearDown();
    }
    ErrorIOClust m_cluster{};
};

struct TextCase {
    char const* name;
    bool inChain;  // reported from Sub.vi called by Top.vi, on its thread
    // Receives the cluster to fill and either the running data space or null, and returns the
    // setter's own result.
    std::function<MgErr(ErrorIOClust*, DSHeader*)> set;
    uint8_t status;
    int32_t code;
    std::string text;
};

uintptr_t gBlock[16];

// Every call clears and refills the one static block, so a returned pointer describes its
// arguments only until the next call. Slots other than the extra text and the argument index stay
// zero.
uintptr_t* Block(LStrHandle extra, intptr_t argWord) {
    std::fill(std::begin(gBlock), std::end(gBlock), 0);
    gBlock[kErrBlockExtraText] = reinterpret_cast<uintptr_t>(extra);
    gBlock[kErrBlockArgIndex] = static_cast<uintptr_t>(argWord);
    return gBlock;
}

TEST_F(ErrorClusterTest, TextsStatusAndCode) {
    // A Pascal string starts with its length: octal 011 is 9, the length of "Open File".
    static unsigned char const pOpen[] = "\011Open File";
    // The parts follow a fixed layout: " (arg 2)" after the source, "<APPEND>" and a line break
    // before extra text, and a colon with two spaces before the chain. The chain's prefix appears
    // even when the source is empty. A missing string list also drops the argument index, leaving
    // an empty text instead of a lone " (arg 2)".
    TextCase const cases[] = {
        {"status stored as 1", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClust(c, 5, 7, kErrSourceCStr, "Open File", ds); }, 1,
         7, "Open File"},
        {"a warning stays one", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClust(c, 0, 1234, kErrSourceCStr, "Open File", ds); },
         0, 1234, "Open File"},
        {"Pascal source", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClust(c, 1, 8, kErrSourcePStr, pOpen, ds); }, 1, 8,
         "Open File"},
        {"long-string source", false,
         [](ErrorIOClust* c, DSHeader* ds) {
             // The holder keeps ownership and lives until the setter has returned, so the setter
             // can only read this handle.
             LStrHolder const src = HeldLStr("Open File");
             return SetErrorIOClust(c, 1, 8, kErrSourceLStr, src.get(), ds);
         },
         1, 8, "Open File"},
        {"extra text", false,
         [](ErrorIOClust* c, DSHeader* ds) {
             LStrHolder const extra = HeldLStr("detail");
             return SetErrorIOClustWithAppendInfo(c, 1, 6, kErrSourceCStr, "Open File", extra.get(), ds);
         },
         1, 6, "Open File<APPEND>\ndetail"},
        {"source and chain", true,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClust(c, 1, 6, kErrSourceCStr, "Open File", ds); }, 1,
         6, "Open File:  Sub.vi->Top.vi"},
        {"chain without source", true,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClust(c, 1, 6, 0, nullptr, ds); }, 1, 6,
         ":  Sub.vi->Top.vi"},
        {"an unknown source kind is none", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClust(c, 1, 6, 0x40, "Open File", ds); }, 1, 6, ""},
        {"no source, no chain", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClust(c, 1, 42, 0, nullptr, ds); }, 1, 42, ""},
        {"string list", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClustFromRsrc(c, 1, 6, kWriteList, ds); }, 1, 6,
         "Write"},
        {"missing string list", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClustFromRsrc(c, 1, 6, kMissingList, ds); }, 1, 6,
         ""},
        {"argument 0", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClustWithArg(c, 1, 6, kOpenFileList, 0, ds); }, 1, 6,
         "Open File"},
        {"argument -3", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClustWithArg(c, 1, 6, kOpenFileList, -3, ds); }, 1,
         6, "Open File"},
        {"argument 2", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClustWithArg(c, 1, 6, kOpenFileList, 2, ds); }, 1, 6,
         "Open File (arg 2)"},
        {"argument of a missing list", false,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClustWithArg(c, 1, 6, kMissingList, 2, ds); }, 1, 6,
         ""},
        {"argument with the chain", true,
         [](ErrorIOClust* c, DSHeader* ds) { return SetErrorIOClustWithArg(c, 1, 6, kOpenFileList, 1, ds); }, 1, 6,
         "Open File (arg 1):  Sub.vi->Top.vi"},
        {"property node argument -1", false,
         [](ErrorIOClust* c, DSHeader* ds) {
             // A negative index is shown here, whereas SetErrorIOClustWithArg drops -3. For a
             // property node only 0 means that there is no argument.
             return SetErrorIOClustForPropNode(c, 1, 6, kOpenFileList, Block(nullptr, -1), ds);
         },
         1, 6, "Open File (arg -1)"},
        {"property node argument 0", false,
         [](ErrorIOClust* c, DSHeader* ds) {
             return SetErrorIOClustForPropNode(c, 1, 6, kOpenFileList, Block(nullptr, 0), ds);
         },
         1, 6, "Open File"},
        {"property node extra text", false,
         [](ErrorIOClust* c, DSHeader* ds) {
             return SetErrorIOClustForPropNode(c, 1, 6, kOpenFileList, Block(NewText("x"), 3), ds);
         },
         1, 6, "Open File (arg 3)<APPEND>\nx"},
        {"parameter block extra text", false,
         [](ErrorIOClust* c, DSHeader* ds) {
             // The block carries argument index 3 as well, but this setter takes only the extra
             // text from it, so no " (arg 3)" appears.
             return SetErrorIOClustWithRsrcAndParamBlock(c, 1, 6, kWriteList, Block(NewText("more"), 3), ds);
         },
         1, 6, "Write<APPEND>\nmore"},
        {"error string", false,
         [](ErrorIOClust* c, DSHeader* ds) {
             LStrHandle extra = NewText("why");
             MgErr const err = SetErrorIOClustWithRsrcAndErrString(c, 1, 6, kWriteList, &extra, ds);
             // The setter takes the handle by address, consumes it and clears the variable, so
             // there is nothing left to dispose.
             EXPECT_EQ(extra, nullptr);
             return err;
         },
         1, 6, "Write<APPEND>\nwhy"},
    };
    for (TextCase const& c : cases) {
        SCOPED_TRACE(c.name);
        CallChainOf chain({"Sub.vi", "Top.vi"});
        // Sub.vi runs in every case, even those without a chain. What decides whether the chain is
        // added is the data space passed to the setter, not what the thread is running.
        ErrorRunningElement running(chain.DS());
        // Each case starts from an empty cluster and frees its source at the end, so no text
        // carries over to the next.
        ErrorIOClust cluster{};
        EXPECT_EQ(c.set(&cluster, c.inChain ? chain.DS() : nullptr), mgNoErr);
        EXPECT_EQ(cluster.status, c.status);
        EXPECT_EQ(cluster.code, c.code);
        EXPECT_EQ(LStrText(cluster.source), c.text);
        DSDisposeHandle(reinterpret_cast<UHandle>(cluster.source));
    }
}

TEST_F(ErrorClusterTest, ASetterReusesTheClustersHandle) {
    ASSERT_EQ(SetErrorIOClust(&m_cluster, 1, 1, kErrSourceCStr, "a much longer first source", nullptr), mgNoErr);
    // The second text is shorter than the first, so leftover characters would show if the length
    // were not updated. Status 0 with code 0 still stores the source.
    ASSERT_EQ(SetErrorIOClust(&m_cluster, 0, 0, kErrSourceCStr, "Open File", nullptr), mgNoErr);
    EXPECT_EQ(LStrText(m_cluster.source), "Open File");
    EXPECT_EQ(m_cluster.status, 0);
}

TEST_F(ErrorClusterTest, ANullClusterIsReportedAndChangesNothing) {
    CapturedReports reports;
    LStrHandle extra = NewText("gone");
    // The null cluster gives a report, not an error code: the result is still mgNoErr.
    EXPECT_EQ(SetErrorIOClustWithRsrcAndErrString(nullptr, 1, 2, kWriteList, &extra, nullptr), mgNoErr);
    EXPECT_EQ(extra, nullptr);  // consumed all the same
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_TRUE(reports.contains("NULL error cluster"));
}

TEST_F(ErrorClusterTest, TheChainIsReadOnlyOnTheThreadThatRunsTheDataSpace) {
    CallChainOf chain({"Sub.vi", "Top.vi"});
    CallChainOf other({"Other.vi"});
    ErrorRunningElement running(other.DS());
    // The thread runs Other.vi while the setter is given Sub.vi's data space. The chain is left
    // out without an error, and neither VI's name appears.
    ASSERT_EQ(SetErrorIOClust(&m_cluster, 1, 6, kErrSourceCStr, "Open File", chain.DS()), mgNoErr);
    EXPECT_EQ(LStrText(m_cluster.source), "Open File");
}

// Both orders change the caller's handle: a space and the list's text go
// after the caller's text, or the caller's text gets a leading space.
TEST_F(ErrorClusterTest, ArgAndSrcChangesTheCallersHandleInBothOrders) {
    struct Case {
        // Nonzero puts the string list's text before the caller's text; zero puts it after.
        int32_t rsrcFirst;
        std::string cluster;
        std::string caller;
    };
    static unsigned char const name[] = "\004Name";
    // The list's part is "Open File", the Pascal name and the index, giving "Open File Name (arg
    // 2)". With 1 the caller's "mine" becomes " mine" and is appended to that part. With 0 a space
    // and that part are appended to "mine", so the caller's handle ends up equal to the cluster's
    // text.
    Case const cases[] = {
        {1, "Open File Name (arg 2) mine", " mine"},
        {0, "mine Open File Name (arg 2)", "mine Open File Name (arg 2)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.rsrcFirst);
        LStrHandle caller = NewText("mine");
        ErrorIOClust cluster{};
        EXPECT_EQ(SetErrorIOClustWithArgAndSrc(&cluster, 1, 9, kOpenFileList, 2, caller, nullptr, c.rsrcFirst, 1,
                                               name),
                  mgNoErr);
        EXPECT_EQ(LStrText(cluster.source), c.cluster);
        EXPECT_EQ(LStrText(caller), c.caller);
        // The caller's handle was passed by value and changed in place, so it still belongs to the
        // test and is freed separately from the cluster's source.
        DSDisposeHandle(reinterpret_cast<UHandle>(caller));
        DSDisposeHandle(reinterpret_cast<UHandle>(cluster.source));
    }
}

TEST_F(ErrorClusterTest, ArgAndSrcWithoutCallersTextIsWithArg) {
    static unsigned char const name[] = "\004Name";
    // With no caller's text the name is left out too: the result is "Open File (arg 2)", not "Open
    // File Name (arg 2)".
    EXPECT_EQ(SetErrorIOClustWithArgAndSrc(&m_cluster, 1, 9, kOpenFileList, 2, nullptr, nullptr, 1, 1, name),
              mgNoErr);
    EXPECT_EQ(LStrText(m_cluster.source), "Open File (arg 2)");
}

// Compiled code reads the cluster in place: the layout of a cluster of a
// Boolean, an int32 and a handle.
TEST(ErrorIOClustLayout, IsTheDataSpaceClusterOfItsThreeFields) {
    EXPECT_EQ(offsetof(ErrorIOClust, status), 0u);
    EXPECT_EQ(offsetof(ErrorIOClust, code), alignof(int32_t));
    // Rounds the end of the code up to the alignment of a handle. With 8-byte handles that is (4 +
    // 4 + 7) / 8 * 8 = 8, which makes the whole cluster 16 bytes.
    EXPECT_EQ(offsetof(ErrorIOClust, source), (offsetof(ErrorIOClust, code) + 4 + alignof(LStrHandle) - 1) /
                                                  alignof(LStrHandle) * alignof(LStrHandle));
    EXPECT_EQ(sizeof(ErrorIOClust), offsetof(ErrorIOClust, source) + sizeof(LStrHandle));
}

}  // namespace ZB_FILE_LOCAL
