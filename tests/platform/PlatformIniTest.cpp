// INI documents over the syntax the configuration manager reads: sections in
// order, raw values, removal, a file read and written back unchanged.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HostRootSandbox.h"
#include "platform/PlatformIni.h"

namespace ZB_FILE_LOCAL {

// Lets unique_ptr free a document through IniDispose, so it goes even when an ASSERT leaves the
// test early.
struct IniDisposer {
    void operator()(IniDocument doc) const { IniDispose(doc); }
};
using HeldIni = std::unique_ptr<PlatformIniDocument, IniDisposer>;

// Sections are numbered from 1, so the loop includes the count itself. A failed lookup is recorded
// and adds an empty name, which keeps the later names in their places.
std::vector<std::string> SectionsOf(IniDocument doc) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= IniNumberOfSections(doc); ++i) {
        char const* name = nullptr;
        EXPECT_TRUE(IniNthSectionName(doc, i, &name)) << i;
        out.emplace_back(name ? name : "");
    }
    return out;
}

// Folds a failed lookup and a null value into one marker, so a missing key can't be mistaken for
// an empty value.
std::string ValueOf(IniDocument doc, char const* section, char const* key) {
    char const* value = nullptr;
    return IniGetPointerToRawString(doc, section, key, &value) && value ? value : "<none>";
}

class PlatformIniTest : public testing::Test {
protected:
    // Binary mode keeps line ends as given, which matters for the text with a carriage return.
    void WriteHost(std::string const& text) {
        std::filesystem::create_directories(m_root.Host("/c"));
        std::ofstream(m_root.Host(kPath), std::ios::binary) << text;
    }

    static constexpr char kPath[] = "/c/app.aliases";
    HostRootSandbox m_root;
    // Declared after the root, so the document is disposed of before the sandbox goes.
    HeldIni m_doc{IniNew(1)};
};

TEST_F(PlatformIniTest, ReadsSectionsItemsAndCommentsAndWritesTheFileBackUnchanged) {
    // Each line tests a rule of the reader: a carriage return at the end, blanks around names and
    // values, a second "=" that belongs to the value, a line that is no entry, and a section name
    // that comes back.
    std::string const text = "; aliases\r\n[N]\nN = 10.0.0.1 \n# note\n  [ M ]\nK=v=w\nnot an entry\n[N]\nX=late\n";
    WriteHost(text);
    ASSERT_EQ(IniReadFromFile(m_doc.get(), kPath), 0);
    EXPECT_EQ(SectionsOf(m_doc.get()), (std::vector<std::string>{"N", "M"})) << "each name once, in file order";
    EXPECT_EQ(ValueOf(m_doc.get(), "N", "N"), "10.0.0.1");
    EXPECT_EQ(ValueOf(m_doc.get(), "M", "K"), "v=w");
    EXPECT_EQ(ValueOf(m_doc.get(), "N", "X"), "late") << "a section repeated later goes on";
    EXPECT_EQ(ValueOf(m_doc.get(), "n", "N"), "<none>") << "case counts";
    EXPECT_EQ(ValueOf(m_doc.get(), "M", "N"), "<none>");
    // Counts N and X together, although they stand in two separate blocks of the file.
    EXPECT_EQ(IniNumberOfItems(m_doc.get(), "N"), 2);
    char const* name = nullptr;
    char const* value = nullptr;
    ASSERT_TRUE(IniNthItemName(m_doc.get(), "N", 2, &name));
    EXPECT_STREQ(name, "X");
    ASSERT_TRUE(IniNthItemPointerToString(m_doc.get(), "N", 1, &value));
    EXPECT_STREQ(value, "10.0.0.1");
    // Numbers just past either end, here 3 and 0, are refused.
    EXPECT_FALSE(IniNthItemName(m_doc.get(), "N", 3, &name));
    EXPECT_FALSE(IniNthItemName(m_doc.get(), "N", 0, &name));
    EXPECT_FALSE(IniNthSectionName(m_doc.get(), 3, &name));
    EXPECT_FALSE(IniNthSectionName(m_doc.get(), 0, &name));

    ASSERT_EQ(IniWriteToFile(m_doc.get(), "/c/copy.aliases"), 0);
    // The carriage return is the one thing not written back. Comments, blanks and the line that is
    // no entry all survive.
    std::string expected = text;
    expected.erase(expected.find('\r'), 1);
    EXPECT_EQ(m_root.Read("/c/copy.aliases"), expected);
    // No file with the extra ending may stay behind beside the finished copy.
    EXPECT_FALSE(std::filesystem::exists(m_root.Host("/c/copy.aliases.new")));
}

TEST_F(PlatformIniTest, PutsRemovesAndRoundTripsThroughAFile) {
    EXPECT_TRUE(IniPutRawString(m_doc.get(), "A", "A", "1.2.3.4"));
    EXPECT_TRUE(IniPutRawString(m_doc.get(), "B", "B", "host"));
    // Putting a key again replaces its value in place, so A still comes first and appears once in
    // the file.
    EXPECT_TRUE(IniPutRawString(m_doc.get(), "A", "A", "5.6.7.8"));
    EXPECT_TRUE(IniPutRawString(m_doc.get(), "A", "other", "x"));
    // These texts would read back as something else: "bad=key" with value x would become the key
    // "bad" with value "key=x". A bracket in a section name or a line break in a value is refused
    // likewise.
    EXPECT_FALSE(IniPutRawString(m_doc.get(), "A", "bad=key", "x"));
    EXPECT_FALSE(IniPutRawString(m_doc.get(), "A]", "k", "x"));
    EXPECT_FALSE(IniPutRawString(m_doc.get(), "A", "k", "two\nlines"));
    EXPECT_EQ(SectionsOf(m_doc.get()), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(IniRemoveItem(m_doc.get(), "A", "other"));
    EXPECT_FALSE(IniRemoveItem(m_doc.get(), "A", "other"));
    ASSERT_EQ(IniWriteToFile(m_doc.get(), kPath), 0);
    EXPECT_EQ(m_root.Read(kPath), "[A]\nA=5.6.7.8\n\n[B]\nB=host\n");

    // A second document makes sure that the values come from the file and not from memory.
    HeldIni back(IniNew(1));
    ASSERT_EQ(IniReadFromFile(back.get(), kPath), 0);
    EXPECT_EQ(SectionsOf(back.get()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ValueOf(back.get(), "A", "A"), "5.6.7.8");
    EXPECT_TRUE(IniRemoveSection(back.get(), "A"));
    EXPECT_FALSE(IniRemoveSection(back.get(), "A"));
    EXPECT_EQ(SectionsOf(back.get()), (std::vector<std::string>{"B"}));
    EXPECT_EQ(ValueOf(back.get(), "A", "A"), "<none>");
}

TEST_F(PlatformIniTest, AMissingOrUnreadableFileIsAnErrorAndLeavesTheDocumentEmpty) {
    // Fills the document first, so the count of 0 below shows that a failed read also drops what
    // was there.
    ASSERT_TRUE(IniPutRawString(m_doc.get(), "A", "A", "1"));
    EXPECT_EQ(IniReadFromFile(m_doc.get(), kPath), ENOENT);
    EXPECT_EQ(IniNumberOfSections(m_doc.get()), 0);
    // A folder exists under its name but can't be read as a file, so this is a different failure
    // from a missing one.
    std::filesystem::create_directories(m_root.Host("/c/folder"));
    EXPECT_NE(IniReadFromFile(m_doc.get(), "/c/folder"), 0);
    EXPECT_NE(IniWriteToFile(m_doc.get(), "/c/folder"), 0) << "a folder is not replaced";
    EXPECT_TRUE(std::filesystem::is_directory(m_root.Host("/c/folder")));
    EXPECT_NE(IniReadFromFile(m_doc.get(), ""), 0);
    // A null document gives an error on reading and a count of 0.
    EXPECT_NE(IniReadFromFile(nullptr, kPath), 0);
    EXPECT_EQ(IniNumberOfSections(nullptr), 0);
}

}  // namespace ZB_FILE_LOCAL
