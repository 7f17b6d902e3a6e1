// What the breadcrumbs of a VI and of a VI's heap write.
#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>

#include "manager/diag/StringOutput.h"
#include "manager/format/PrintfEngine.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "vi/VIBreadCrumbs.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

class TextOutput final : public StringOutputBase {
public:
    std::string text;

protected:
    // Formats each piece into a local buffer and appends it, so a crumb written in several pieces
    // still ends up as one string. Tests clear text between crumbs.
    void VPrintData(char const* format, va_list args) override {
        char buf[512];
        CStrPrintfv(buf, sizeof buf, format, args);
        text += buf;
    }
};

unsigned char const kName[] = "\x06" "top.vi";

TEST(VIBreadCrumbsTest, TextClassAndPath) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    CapturedReports reports;  // crumbs made off the user-interface thread report
    OwnedPath path = Owned(fAbsPath, {"c", "top.vi"});
    std::unique_ptr<VirtualInstrument> vi(
        NewVIOfType(VirtualInstrument::kStandardVI, LinkIdentity(kName, nullptr, path.get(), 1)));
    // The expected path text is taken from the VI itself, which keeps the checks free of how a
    // platform writes paths.
    std::string const shown = Text(vi->Identity().GetPath());

    TextOutput out;
    VirtualInstrumentBreadCrumb("Loading", vi.get()).Dump(&out);
    EXPECT_EQ(out.text, "Loading " + shown + "\n");

    out.text.clear();
    // The class number is printed as four characters, highest byte first: 0x46, 0x50, 0x48, 0x50
    // read "FPHP".
    HeapBreadCrumb("Reading heap", 0x46504850, vi.get()).Dump(&out);
    EXPECT_EQ(out.text, "Reading heap, HeapClass \"FPHP\", " + shown + "\n");

    out.text.clear();
    // Without a VI the word NULL takes the place of the path.
    VirtualInstrumentBreadCrumb("Lost", nullptr).Dump(&out);
    EXPECT_EQ(out.text, "Lost NULL\n");
}

}  // namespace ZB_FILE_LOCAL
