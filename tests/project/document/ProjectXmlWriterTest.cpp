/*
 * Checks the text that the project writer makes from a document tree, and the cases where it must
 * refuse. Most tests build a tree through TestDocument, write it into a string sink and compare
 * the text or the result code. The refusals follow one rule: a document that could not be read
 * back must fail the write. The escape functions are also tested directly, since attributes and
 * element content need different tables.
 */
#include "project/document/ProjectXmlWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "project/document/ProjectXmlEscape.h"
#include "typedesc/core/flat/TDNesting.h"
#include "support/ZoneTest.h"
#include "ProjectTestDocument.h"
#include "ProjectXmlTestSupport.h"

using ProjectXmlWriter = ZoneTest;

namespace ZB_FILE_LOCAL {

std::string Written(CProjectData const& doc) {
    ProjectStringSink sink;
    EXPECT_EQ(WriteProjectDocument(doc, sink), S_OK);
    return sink.text();
}

// For writes that may fail: only the result code counts, and the text in the sink is dropped.
HRESULT WriteResult(CProjectData const& doc) {
    ProjectStringSink sink;
    return WriteProjectDocument(doc, sink);
}

// The calls set properties in a different order from the expected text, which lists them by name.
// The label is written as the Name attribute, ahead of Type and the other attributes.
TEST_F(ProjectXmlWriter, GoldenDocument) {
    TestDocument d;
    CProjectDataItem* const root = d.root();
    root->SetAttribute(u"Type", u"Project");
    root->SetAttribute(u"ZBVersion", u"8208000");
    // The version is stored unsigned but written as a signed number: 0x80000001 is 2147483649, and
    // less 4294967296 that gives -2147483647.
    d.doc->SetPluginVersion(u"Sim'<&>", 0x80000001u);
    d.doc->SetPluginVersion(u"Plain", 7);
    CProjectDataItem* const a = d.Add(root, u"a&<>'\"b");
    a->SetClass(u"VI");
    a->SetAttribute(u"Note", u"n\"1");
    // An attribute with an empty value is left out of the expected element.
    a->SetAttribute(u"Empty", u"");
    a->SetStringProperty(u"s", u" x<y&'\" ", 1);
    a->SetIntegerProperty(u"i", -5, 1);
    a->SetUnsignedIntegerProperty(u"u", 0xFFFFFFFFu, 1);
    a->SetBooleanProperty(u"b", 1, 1);
    a->SetDoubleProperty(u"d", 0.1 + 0.2, 1);
    a->SetDoubleProperty(u"e", 1e20, 1);
    a->SetXmlProperty(u"x", u"<p q=\"1\"/>t", 1);
    // The last argument 0 marks the property as not persisting, so it must be absent from the
    // text.
    a->SetStringProperty(u"zhidden", u"not written", 0);
    CProjectDataItem* const target = d.Add(root, u"t/1");
    target->SetClass(u"Folder");
    // A ref set by ID is written as the path of its item, with the slash in the label t/1 escaped
    // as \/. A ref set by path gives the same text, and an ID that no item has gives an empty
    // value.
    a->SetRefProperty(u"r", target->ID().toString().c_str(), 1);
    a->SetRefProperty(u"rp", u"/t\\/1", 1);
    a->SetRefProperty(u"rnone", ql::vrq::Guid::make().toString().c_str(), 1);
    std::string const expected =
        "<?xml version='1.0'?>\n"
        "<Project Type=\"Project\" ZBVersion=\"8208000\">\n"
        "   <Plugin Name='Sim&apos;&lt;&amp;&gt;' Version='-2147483647'/>\n"
        "   <Plugin Name='Plain' Version='7'/>\n"
        "   <Item Name=\"a&amp;&lt;&gt;&apos;&quot;b\" Type=\"VI\" Note=\"n&quot;1\">\n"
        "      <Property Name=\"b\" Type=\"Bool\">true</Property>\n"
        "      <Property Name=\"d\" Type=\"Dbl\">0.30000000000000004</Property>\n"
        "      <Property Name=\"e\" Type=\"Dbl\">1e+20</Property>\n"
        "      <Property Name=\"i\" Type=\"Int\">-5</Property>\n"
        "      <Property Name=\"r\" Type=\"Ref\">/t\\/1</Property>\n"
        "      <Property Name=\"rnone\" Type=\"Ref\"></Property>\n"
        "      <Property Name=\"rp\" Type=\"Ref\">/t\\/1</Property>\n"
        "      <Property Name=\"s\" Type=\"Str\"> x&lt;y&amp;'\" </Property>\n"
        "      <Property Name=\"u\" Type=\"UInt\">4294967295</Property>\n"
        "      <Property Name=\"x\" Type=\"Xml\"><p q=\"1\"/>t</Property>\n"
        "   </Item>\n"
        "   <Item Name=\"t/1\" Type=\"Folder\"/>\n"
        "</Project>\n";
    EXPECT_EQ(Written(*d.doc), expected);
}

TEST_F(ProjectXmlWriter, EmptyElementsAndSkippedContent) {
    TestDocument d(kzbLibrary);
    EXPECT_EQ(Written(*d.doc), "<?xml version='1.0'?>\n<Library/>\n");
    CProjectDataItem* const hidden = d.Add(d.root(), u"hidden");
    // An item that does not persist is left out with its whole element.
    hidden->SetPersistingItem(0);
    CProjectDataItem* const quiet = d.Add(d.root(), u"q");
    quiet->SetClass(u"Folder");
    quiet->SetStringProperty(u"p", u"v", 1);
    d.Add(quiet, u"child");
    CProjectDataItem* lib = nullptr;
    ASSERT_EQ(d.doc->NewItem(kzbLibrary, &lib), S_OK);
    quiet->AppendChild(lib, nullptr);
    lib->Release();
    // The flag drops the property p and the Item child but not the Library child, so the element q
    // still has content and is not closed as an empty one.
    quiet->SetPersistingChildren(0);
    EXPECT_EQ(Written(*d.doc),
              "<?xml version='1.0'?>\n<Library>\n   <Item Name=\"q\" Type=\"Folder\">\n      <Library/>\n"
              "   </Item>\n</Library>\n")
        << "no properties and no Item children under an item that does not persist its children";
    CProjectDataItem* odd = nullptr;
    ASSERT_EQ(d.doc->NewItem(kzbInvalid, &odd), S_OK);
    d.root()->AppendChild(odd, nullptr);
    odd->Release();
    EXPECT_NE(Written(*d.doc).find("   <Invalid/>\n"), std::string::npos);
    // Leaving out a child is fine, but leaving out the root is an error.
    d.root()->SetPersistingItem(0);
    EXPECT_EQ(WriteResult(*d.doc), E_FAIL) << "a file without its root would not read back";
}

TEST_F(ProjectXmlWriter, EscapeTables) {
    struct Case {
        char16_t const* text;
        char const* attribute;
        char const* content;
    };
    // Tabs and line feeds are escaped only in attributes, where an XML reader would turn them into
    // spaces. A carriage return is escaped in both, because a reader would otherwise change it to
    // a line feed.
    Case const cases[] = {
        {u"&<>'\"", "&amp;&lt;&gt;&apos;&quot;", "&amp;&lt;&gt;'\""},
        {u"a\tb\nc\rd", "a&#9;b&#10;c&#13;d", "a\tb\nc&#13;d"},
        {u"\u00e9\u4e2d", "\xc3\xa9\xe4\xb8\xad", "\xc3\xa9\xe4\xb8\xad"},
        {u"", "", ""},
    };
    for (Case const& c : cases) {
        std::string attribute, content;
        EXPECT_TRUE(EscapeAttribute(ql::vrq::WideString(c.text), &attribute));
        EXPECT_TRUE(EscapeText(ql::vrq::WideString(c.text), &content));
        EXPECT_EQ(attribute, c.attribute);
        EXPECT_EQ(content, c.content);
    }
    std::string out;
    // XML 1.0 has no way to carry the character 0x01, not even as a reference, and half of a
    // surrogate pair is no character at all. Both must make the escape functions return false.
    char16_t const control[] = {u'a', 0x01, 0};
    char16_t const lone[] = {0xD800, u'a', 0};
    EXPECT_FALSE(EscapeText(ql::vrq::WideString(control), &out));
    EXPECT_FALSE(EscapeAttribute(ql::vrq::WideString(lone), &out));
    EXPECT_TRUE(IsXmlName(ql::vrq::WideString(u"a:b-c.1")));
    EXPECT_TRUE(IsXmlName(ql::vrq::WideString(u"\u00e9t\u00e9")));
    // Digits and hyphens may stand within a name but not start it; spaces, quotes and > would
    // break the tag.
    for (char16_t const* bad : {u"", u"1a", u"-a", u"a b", u"a='x'", u"a>", u"\u00e9 x"})
        EXPECT_FALSE(IsXmlName(ql::vrq::WideString(bad))) << ql::vrq::WideToUtf8(ql::vrq::WideString(bad)).c_str();
}

// What XML cannot carry fails the write instead of giving a file that does
// not read back.
TEST_F(ProjectXmlWriter, UnwritableContentFailsTheWrite) {
    char16_t const control[] = {u'x', 0x02, 0};
    struct Case {
        char const* what;
        // Each case damages one place of a fresh item. The second argument is the text with the
        // control character, which the first case ignores because a space is enough to spoil its
        // name.
        void (*spoil)(CProjectDataItem*, char16_t const*);
    };
    Case const cases[] = {
        {"attribute name", [](CProjectDataItem* i, char16_t const*) { i->SetAttribute(u"bad name", u"v"); }},
        {"label", [](CProjectDataItem* i, char16_t const* c) { i->SetAttribute(u"Label", c); }},
        {"string", [](CProjectDataItem* i, char16_t const* c) { i->SetStringProperty(u"s", c, 1); }},
        {"property name", [](CProjectDataItem* i, char16_t const* c) { i->SetStringProperty(c, u"v", 1); }},
        {"markup", [](CProjectDataItem* i, char16_t const* c) { i->SetXmlProperty(u"x", c, 1); }},
    };
    for (Case const& c : cases) {
        // A new document for each case makes sure that the failure comes from this damage and not
        // from an earlier one.
        TestDocument d;
        c.spoil(d.Add(d.root(), u"i"), control);
        EXPECT_EQ(WriteResult(*d.doc), E_FAIL) << c.what;
    }
    TestDocument d;
    d.doc->SetPluginVersion(control, 1);
    EXPECT_EQ(WriteResult(*d.doc), E_FAIL) << "plug-in name";
}

// An Xml value that is no markup is written as text, so the file stays
// well-formed and reads back as the same text again.
TEST_F(ProjectXmlWriter, XmlValuesThatAreNoMarkupAreWrittenAsText) {
    TestDocument d;
    // The value has an end tag that does not match and a bare ampersand, so writing it as markup
    // would break the file around it.
    d.Add(d.root(), u"i")->SetXmlProperty(u"x", u"<open> & </shut>", 1);
    std::string const text = Written(*d.doc);
    EXPECT_NE(text.find("Type=\"Xml\">&lt;open&gt; &amp; &lt;/shut&gt;</Property>"), std::string::npos) << text;
    HeldDocument back;
    ASSERT_EQ(back.Parse(text), S_OK);
    EXPECT_EQ(back.Write(), text);
}

TEST_F(ProjectXmlWriter, TreesDeeperThanTheReaderTakesAreRefused) {
    TestDocument d;
    CProjectDataItem* at = d.root();
    // The root counts as the first level, so the loop starts at 1. With a limit of 3 it would add
    // two items and reach level 3, the deepest that may be written; the item added after it is one
    // level too many.
    for (uint32_t depth = 1; depth < kMaxNestingDepth; ++depth)
        at = d.Add(at, u"n");
    EXPECT_EQ(WriteResult(*d.doc), S_OK);
    d.Add(at, u"one too deep");
    EXPECT_EQ(WriteResult(*d.doc), E_FAIL);
}

TEST_F(ProjectXmlWriter, AFailingSinkFailsTheWrite) {
    struct Failing final : ProjectXmlSink {
        // The sink accepts as many writes as left says and refuses the next: with 0 the first
        // write fails, with 4 the fifth.
        bool Write(std::string_view) override { return --left >= 0; }
        int left;
    };
    TestDocument d;
    CProjectDataItem* const a = d.Add(d.root(), u"a");
    a->SetIntegerProperty(u"p", 1, 1);
    d.Add(a, u"b");
    // The small tree needs at least five writes, so every value of left meets a refusal at a
    // different point. The writer must pass on each of them and not only the first or last.
    for (int left = 0; left < 5; ++left) {
        Failing sink;
        sink.left = left;
        EXPECT_EQ(WriteProjectDocument(*d.doc, sink), E_FAIL) << left;
    }
}

}  // namespace ZB_FILE_LOCAL
