// The Graphviz dump of the link graph: the header lines alone for a graph
// without references, sorted node and edge lines with the colours of their
// flags and references, the key that skips the dump, another path from the
// configuration, and no symbolic link at the dump's name followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/walk/LinkGraphDump.h"
#include "manager/config/ConfigAccess.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Each test builds a small link graph through the fixture, calls PrintGraphvizInput and compares
// the file found under the sandbox root with text put together here. Node and Edge spell one
// expected line from the objects' addresses, and Sorted brings such lines into the order the dump
// must have. Settings has to run before the dump for a configuration to count, and TearDown takes
// that configuration down again.
constexpr char kHeader[] = "digraph G {\noverlap=false;\nnode [shape=record];\n";

// Pads to two digits for each byte of a pointer, without a 0x: with 8-byte pointers, 0x7f10 gives
// 0000000000007f10. Equal widths make the text order of the lines the same as the order of the
// addresses.
std::string Hex(void const* p) {
    std::ostringstream text;
    text << std::hex;
    text.width(2 * sizeof(void*));
    text.fill('0');
    text << reinterpret_cast<uintptr_t>(p);
    return text.str();
}

class LinkGraphDumpTest : public LinkGraphTest {
protected:
    // Flags set by hand are cleared before the base fixture tears the graph down. CfgUninit runs
    // only when Settings got through CfgInit.
    void TearDown() override {
        for (LinkObj* obj : AllLinkObjs())
            obj->ClearDynFlags(kLinkObjRemoving | kLinkObjNeedsRemove | kLinkObjOnCloseList);
        LinkGraphTest::TearDown();
        if (m_configured)
            CfgUninit();
    }
    void Settings(std::string const& lines) {
        std::filesystem::create_directories(m_root.Host("/c"));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // CfgInit runs.
        std::ofstream(m_root.Host("/c/ql-rt.ini")) << "[zbrt]\n" << lines;
        std::vector<char const*> args = {"zbrt"};
        ASSERT_EQ(CfgInit(1, const_cast<char**>(args.data())), mgNoErr);
        m_configured = true;
    }
    // A file that cannot be opened reads as an empty string, so a missing dump shows up as a
    // failed comparison.
    std::string Dumped(std::string const& path = "/tmp/graph.txt") {
        std::ifstream in(m_root.Host(path));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeTmp() { std::filesystem::create_directories(m_root.Host("/tmp")); }

    static std::string Node(LinkObj* o, std::string const& name, char const* colour) {
        return "x" + Hex(o) + " [label=\"{ <z" + Hex(o) + ">" + name + " }\", color=" + colour +
               ", fontname=Helvetica, fontsize=10];\n";
    }
    // Both ends name the port z plus address, which is the one the label written by Node declares
    // in angle brackets.
    static std::string Edge(LinkObj* from, LinkObj* to, char const* colour) {
        return "x" + Hex(from) + ":z" + Hex(from) + " -> x" + Hex(to) + ":z" + Hex(to) + " [color=" + colour + "];\n";
    }
    // Addresses differ from run to run, so the expected order has to be computed and cannot be
    // written down.
    static std::string Sorted(std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (std::string const& line : lines)
            text += line;
        return text;
    }

    HostRootSandbox m_root;
    bool m_configured = false;
};

TEST_F(LinkGraphDumpTest, AGraphWithoutReferencesWritesOnlyTheHeaderAndTheEnd) {
    MakeTmp();
    Make("Lonely.vi", A(), kLinkObjVI);
    PrintGraphvizInput();
    EXPECT_EQ(Dumped(), std::string(kHeader) + "}");
}

TEST_F(LinkGraphDumpTest, NodesAndEdgesAreSortedAndColouredByTheirFlags) {
    MakeTmp();
    TestLinkObj* x = Make("X.vi", A(), kLinkObjVI);
    TestLinkObj* y = Make("Y.vi", A(), kLinkObjVI);
    TestLinkObj* z = Make("Z.vi", B(), kLinkObjVI);
    // Between the flagged x and y an edge is black without consent and slateblue1 with it; the
    // edges that touch the unflagged z are darkorange without and orange with it.
    Link(x, y);
    Link(y, x)->consents = true;
    Link(x, z)->consents = true;
    Link(z, y);
    x->SetDynFlags(kLinkObjRemoving);
    y->SetDynFlags(kLinkObjNeedsRemove | kLinkObjOnCloseList);
    PrintGraphvizInput();
    std::string const nodes =
        Sorted({Node(x, "X.vi", "crimson"), Node(y, "Y.vi", "red"), Node(z, "Z.vi", "gray77")});
    std::string const edges = Sorted({Edge(x, y, "black"), Edge(y, x, "slateblue1"), Edge(x, z, "orange"),
                                      Edge(z, y, "darkorange")});
    EXPECT_EQ(Dumped(), kHeader + nodes + edges + "}");

    // Each object now carries a single flag: y only the need for removal, z only its place on the
    // close list.
    y->ClearDynFlags(kLinkObjOnCloseList);
    x->ClearDynFlags(kLinkObjRemoving);
    z->SetDynFlags(kLinkObjOnCloseList);
    PrintGraphvizInput();
    EXPECT_NE(Dumped().find(Node(y, "Y.vi", "pink")), std::string::npos);
    EXPECT_NE(Dumped().find(Node(z, "Z.vi", "goldenrod1")), std::string::npos);
}

TEST_F(LinkGraphDumpTest, ObjectsOfPrivateContextsAreLeftOut) {
    MakeTmp();
    TestContext hidden("hidden", ZBContext::kConceptionPrivate);
    TestLinkObj* x = Make("X.vi", A(), kLinkObjVI);
    TestLinkObj* p = Make("P.vi", hidden, kLinkObjVI);
    Link(x, p);
    PrintGraphvizInput();
    // The reference to the hidden object still earns x a node line, though neither that object nor
    // the edge to it is drawn.
    EXPECT_EQ(Dumped(), kHeader + Node(x, "X.vi", "gray77") + "}");
    // The private context is a local that ends with this test, before the fixture's TearDown, so
    // its objects are removed here.
    for (LinkObj* obj : AllLinkObjs())
        if (obj->Identity().GetContext() == hidden.get()) {
            obj->ClearDynFlags(kLinkObjIncomplete);
            obj->RemoveNoRecurse();
        }
}

TEST_F(LinkGraphDumpTest, TheSkipKeyWritesNothing) {
    MakeTmp();
    Settings("LinkerGraphToolSkipDrawing=True\n");
    Make("X.vi", A(), kLinkObjVI);
    PrintGraphvizInput();
    EXPECT_FALSE(std::filesystem::exists(m_root.Host("/tmp/graph.txt")));
}

TEST_F(LinkGraphDumpTest, TheConfigurationNamesAnotherPath) {
    std::filesystem::create_directories(m_root.Host("/c/dumps"));
    Settings("LinkerGraphToolPath=/c/dumps/links.dot\n");
    PrintGraphvizInput();
    EXPECT_EQ(Dumped("/c/dumps/links.dot"), std::string(kHeader) + "}");
    EXPECT_FALSE(std::filesystem::exists(m_root.Host("/tmp/graph.txt")));
}

TEST_F(LinkGraphDumpTest, ASymbolicLinkAtTheDumpPathIsNotFollowed) {
    MakeTmp();
    // The link created below leads to this file, so a dump that followed it would replace the word
    // keep.
    std::ofstream(m_root.Host("/tmp/victim")) << "keep";
    std::filesystem::create_symlink(m_root.Host("/tmp/victim"), m_root.Host("/tmp/graph.txt"));
    CapturedReports reports;
    PrintGraphvizInput();
    EXPECT_EQ(Dumped("/tmp/victim"), "keep");
    EXPECT_TRUE(reports.contains("Could not open graphviz file at path: /tmp/graph.txt"));
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
}

}  // namespace ZB_FILE_LOCAL
