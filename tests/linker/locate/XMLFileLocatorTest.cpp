// XML files: found only under the simple name asked for and opened for
// reading; archive members are extracted to private temporary files that
// the load removes at its end.

#include <sys/stat.h>

#include "linker/locate/LocateFixture.h"
#include "linker/locate/XMLFileLocator.h"
#include "manager/text/StringSupport.h"

namespace ZB_FILE_LOCAL {

using XMLFileLocatorTest = LocateTest;

// Checks that XMLFileLocator opens a plain file under its own name, refuses another name, and
// extracts an archive member to a temporary file that lasts as long as the load state. Each test
// builds a locator from an identity and a load state, calls LocateFile, and then takes the file
// and path from it. Read returns at most 127 bytes of the opened file, enough for the short texts
// used here. The last test asks a DNAsmFileLocator for its prompt options without locating
// anything.
std::string Read(File fd) {
    char buf[128] = {};
    int32_t got = 0;
    FMRead(fd, sizeof buf - 1, &got, buf);
    return std::string(buf, static_cast<size_t>(got));
}

TEST_F(XMLFileLocatorTest, APlainFileIsOpened) {
    Put("/c/x/Doc.xml", "<doc/>");
    TempLoadState temp(Id("Top.vi", "/c/x/Top.vi"), 0);
    XMLFileLocator locator(Id("Doc.xml", "/c/x/Doc.xml"), FourCharCode("XML "), temp.get());
    ASSERT_EQ(locator.LocateFile(), mgNoErr);
    File fd = locator.GetFile();
    // The path returned belongs to the caller, so it is wrapped at once.
    OwnedPath path(locator.GetPath());
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(Read(fd), "<doc/>");
    EXPECT_EQ(PathText(path.get()), "/c/x/Doc.xml");
    EXPECT_EQ(FMClose(fd), mgNoErr);
    // The first GetFile gave the file away, so a second call has nothing left to return.
    EXPECT_EQ(locator.GetFile(), nullptr);
}

TEST_F(XMLFileLocatorTest, AnotherSimpleNameGives1440) {
    Put("/c/x/b.xml");
    TempLoadState temp(Id("Top.vi", "/c/x/Top.vi"), 0);
    // The identity asks for A.xml while its path ends in B.xml, so the name and the place
    // disagree.
    XMLFileLocator locator(Id("A.xml", "/c/x/B.xml"), FourCharCode("XML "), temp.get());
    EXPECT_EQ(locator.LocateFile(), kXMLOtherNameErr);
    EXPECT_EQ(locator.GetFile(), nullptr);
}

TEST_F(XMLFileLocatorTest, AnArchiveMemberIsExtractedForTheLoadOnly) {
    Archive("/c/x/pack.llb", {"Doc.xml"});
    // A file planted at the first name is neither used nor changed.
    std::string const planted = "/c/tmp/zbt" + std::to_string(gUniqueID) + ".xml";
    Put(planted, "planted");
    std::string extracted;
    {
        // The inner block limits the life of the load state: its end is what removes the extracted
        // file, as the check after the block shows.
        TempLoadState temp(Id("Top.vi", "/c/x/Top.vi"), 0);
        OwnedPath member = EnginePath("/c/x/pack.llb/Doc.xml");
        LinkIdentity id(PStrOf("Doc.xml").data(), A(), member.get(), LinkIdentity::kArchiveMember);
        XMLFileLocator locator(id, FourCharCode("XML "), temp.get());
        ASSERT_EQ(locator.LocateFile(), mgNoErr);
        OwnedPath path(locator.GetPath());
        extracted = PathText(path.get());
        // The name for gUniqueID is taken by the planted file, so the next number is expected:
        // with 5, zbt5.xml is planted and the member goes to zbt6.xml.
        EXPECT_EQ(extracted, "/c/tmp/zbt" + std::to_string(gUniqueID + 1) + ".xml");
        ASSERT_EQ(temp.get()->TempFiles().size(), 1u);
        // Being listed with the load state is what ties the file to the end of the load.
        EXPECT_EQ(PathText(temp.get()->TempFiles()[0]), extracted);
        struct stat st {};
        ASSERT_EQ(::stat(m_box.Host(extracted).c_str(), &st), 0);
        // The mask drops the file type bits. Access must be for the owner alone, with no rights
        // for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        File fd = locator.GetFile();
        EXPECT_EQ(Read(fd), "<member>Doc.xml</member>");
        FMClose(fd);
    }
    EXPECT_FALSE(std::filesystem::exists(m_box.Host(extracted)));
    EXPECT_EQ(m_box.Read(planted), "planted");
}

TEST_F(XMLFileLocatorTest, PromptOptionsAreFixed) {
    int32_t a = 0, b = 0, c = 0;
    // No load state is needed, since only fixed values are read.
    DNAsmFileLocator assembly(Id("A.dll", "/c/x/A.dll"), FourCharCode("DNAS"), nullptr);
    assembly.GetPromptOptions(&a, &b, &c);
    EXPECT_EQ(a, 328);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(c, 142);
}

}  // namespace ZB_FILE_LOCAL
