// Read, write, read: the second tree equals the first, and writing it again
// gives the same text.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/ZoneTest.h"
#include "ProjectXmlTestSupport.h"

using ProjectXmlRoundTrip = ZoneTest;

namespace ZB_FILE_LOCAL {

// A name for the failure trace and the project text to read.
struct Fixture {
    char const* name;
    char const* text;
};

// The inputs differ on purpose from what the writer puts out, for example in quotes, indents and
// "True" for a Boolean. The first one has refs to items before and after them, a slash within a
// label written as \/, and two items labelled twin that only their type tells apart.
Fixture const kFixtures[] = {
    {"library with folders and values",
     "<?xml version='1.0' encoding='UTF-8'?>\n<!-- a library -->\n"
     "<Library Type='Library' ZBVersion='8208001' Extra='e'>\n"
     "  <Property Name='NI.Lib.Version' Type='Str'>1.0.0.0</Property>\n"
     "  <Property Name='count' Type='Int'>-12</Property>\n"
     "  <Property Name='mask' Type='UInt'>4294967295</Property>\n"
     "  <Property Name='sum' Type='Dbl'>0.30000000000000004</Property>\n"
     "  <Property Name='tiny' Type='Dbl'>5e-324</Property>\n"
     "  <Property Name='on' Type='Boolean'>True</Property>\n"
     "  <Item Name='Folder &amp; more' Type='Folder'>\n"
     "    <Item Label='a.vi' Type='VI' URL='a.vi'>\n"
     "      <Property Name='p' Type='Path'>/c/x/y.vi</Property>\n"
     "      <Property Name='r' Type='Ref'>/Folder &amp; more/b\\/c.vi</Property>\n"
     "    </Item>\n"
     "    <Item Name='b/c.vi' Type='VI'><Property Name='back' Type='Ref'>/Folder &amp; more/a.vi</Property></Item>\n"
     "  </Item>\n"
     "  <Item Name='twin' Type='VI'/><Item Name='twin' Type='Folder'/>\n"
     "  <Item Name='refs' Type='VI'>"
     "<Property Name='t' Type='Ref'>/Item[@Label='twin' and @Type='Folder']</Property></Item>\n"
     "</Library>\n"},
    {"project with plug-in versions",
     "<?xml version='1.0'?>\n<Project Type='Project' ZBVersion='8208002'>\n"
     "   <Plugin Name='Sim &amp; Co' Version='3'/>\n   <Plugin Name='Other' Version='-2'/>\n"
     "   <Item Name='My Computer' Type='My Computer'>\n"
     "      <Property Name='x' Type='Xml'><cfg a=\"1 &quot;q&quot;\"><e/>t &amp; &lt;u&gt;</cfg></Property>\n"
     "      <Property Name='bin' Type='Bin'>placeholder</Property>\n"
     "   </Item>\n</Project>\n"},
    {"element names outside the table and text that needs escapes",
     "<qldna:ProjectFile><Odd Attr='a&#10;b&#9;c&#13;d'><ZBClass Name='k'/></Odd>"
     "<Item Name='s' Type='t&apos;'><Property Name='s' Type='Str'>&#13;line&#10;  &lt;&amp;&gt; </Property></Item>"
     "<UDClass/><ZIdavozo/></qldna:ProjectFile>"},
    {"Items with an empty label and type", "<Project><Item Name='' Type=''><Item Label='x' Type=''/></Item></Project>"},
};

TEST_F(ProjectXmlRoundTrip, ReadWriteReadGivesAnEqualTree) {
    for (Fixture const& f : kFixtures) {
        SCOPED_TRACE(f.name);
        HeldDocument first;
        ASSERT_EQ(first.Parse(f.text), S_OK);
        // The root may have no children, so the first child is taken only when there is one.
        if (CProjectDataItem* const item = first.root()->Children().empty() ? nullptr : first.root()->Children()[0]) {
            // The bytes include zero, 0xFF and two markup characters, which could not stand as
            // they are in XML text. They replace the text of the bin property in the one fixture
            // whose first item has it.
            unsigned char const bytes[] = {0, 1, 2, 0xFF, '<', '&', 0x80};
            if (item->FindProperty(u"bin"))
                item->SetBinaryProperty(u"bin", sizeof bytes, bytes, 1);
        }
        // This text, not the fixture, is what the second write must match, because the first write
        // already brings quotes, indents and value spellings into the writer's own form.
        std::string const text = first.Write();
        HeldDocument second;
        ASSERT_EQ(second.Parse(text), S_OK) << text;
        // Equal text alone would not show a value that the writer drops both times, so the trees
        // are compared as well.
        ExpectSameTree(first.root(), second.root());
        EXPECT_EQ(second.doc->PluginVersions().size(), first.doc->PluginVersions().size());
        for (std::size_t i = 0; i < first.doc->PluginVersions().size(); ++i) {
            EXPECT_EQ(second.doc->PluginVersions()[i].name, first.doc->PluginVersions()[i].name);
            EXPECT_EQ(second.doc->PluginVersions()[i].version, first.doc->PluginVersions()[i].version);
        }
        EXPECT_EQ(second.Write(), text);
    }
}

TEST_F(ProjectXmlRoundTrip, DoublesReadBackEqual) {
    // These values strain the number text: 0.1 + 0.2 needs 17 digits, 5e-324 is the smallest
    // positive double, and the one with exponent 308 is the largest finite double.
    for (double v : {0.1 + 0.2, 1e20, 3.14159265, -0.0, 5e-324, 1.7976931348623157e308, 123456789.125}) {
        HeldDocument d;
        ASSERT_EQ(d.Parse("<Project><Item Name='a' Type='VI'/></Project>"), S_OK);
        d.root()->Children()[0]->SetDoubleProperty(u"d", v, 1);
        HeldDocument back;
        ASSERT_EQ(back.Parse(d.Write()), S_OK);
        double read = 0;
        ASSERT_EQ(back.root()->Children()[0]->GetDoubleProperty(u"d", &read), S_OK);
        // Comparing bytes also catches a lost sign on -0.0, which == would treat as equal to 0.0.
        EXPECT_EQ(std::memcmp(&read, &v, sizeof v), 0) << v;
    }
}

}  // namespace ZB_FILE_LOCAL
