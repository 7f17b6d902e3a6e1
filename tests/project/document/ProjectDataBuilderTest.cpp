/*
 * Feeds small XML texts to the project reader and checks the result code, the item tree, the
 * property values and the text written back. A HeldDocument carries the checks: Parse fills it,
 * root() gives the tree, and Write() turns the tree back into XML. The helpers Child, Prop and
 * Text pass a null along, so a chained lookup that finds nothing shows up as a failed comparison.
 * One large table covers single rules of the format; the later tests cover file input, nesting
 * depth, duplicate IDs and what stays alive after a failed parse.
 */
#include "project/document/ProjectDataBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/HostRootSandbox.h"
#include "platform/VRQOsDep.h"
#include "support/CapturedReports.h"
#include "support/ZoneTest.h"
#include "typedesc/core/flat/TDNesting.h"
#include "ProjectXmlTestSupport.h"

using ProjectXmlReader = ZoneTest;

namespace ZB_FILE_LOCAL {

std::string Doc(std::string const& body) {
    return "<?xml version='1.0'?>\n<Project>" + body + "</Project>";
}

CProjectDataItem* Child(HeldDocument const& d, std::size_t i = 0) {
    return d.root() && i < d.root()->Children().size() ? d.root()->Children()[i] : nullptr;
}

CProjectDataProperty* Prop(CProjectDataItem* item, char16_t const* name) {
    return item ? item->FindProperty(name) : nullptr;
}

std::u16string Text(CProjectDataProperty const* p) {
    return p ? p->GetText().units() : u"<none>";
}

TEST_F(ProjectXmlReader, EdgeCases) {
    struct Case {
        char const* what;
        std::string text;
        HRESULT result;
        // Left null in rows that expect E_FAIL, where the result code and the loaded flag are the
        // whole test.
        std::function<void(HeldDocument&)> check;
    };
    Case const cases[] = {
        {"an unknown root is kind 0, written back as Invalid", "<Whatever a='1'><Item Name='x' Type='VI'/></Whatever>",
         S_OK,
         [](HeldDocument& d) {
             _zbProjectDataType kind;
             d.root()->GetType(&kind);
             EXPECT_EQ(kind, kzbInvalid);
             EXPECT_EQ(d.Write(), "<?xml version='1.0'?>\n<Invalid a=\"1\">\n   <Item Name=\"x\" Type=\"VI\"/>\n"
                                  "</Invalid>\n");
         }},
        {"an Item without Type fails", Doc("<Item Label='x'/>"), E_FAIL, nullptr},
        {"an Item without a label fails", Doc("<Item Type='VI'/>"), E_FAIL, nullptr},
        {"a Library needs neither", Doc("<Library/>"), S_OK,
         [](HeldDocument& d) { EXPECT_EQ(d.root()->Children().size(), 1u); }},
        {"element names of the table", "<qldna:ProjectFile><UDClass/><ZIdev/></qldna:ProjectFile>", S_OK,
         [](HeldDocument& d) {
             // The names read and the names written differ: qldna:ProjectFile comes back as
             // Project and UDClass as ZBClass. The undeclared qldna prefix does not stop the
             // parse.
             EXPECT_EQ(d.Write(), "<?xml version='1.0'?>\n<Project>\n   <ZBClass/>\n   <ZIdev/>\n</Project>\n");
         }},
        {"IDs of 38 and 37 characters",
         Doc("<Item Name='a' Type='VI' ID='{01234567-89AB-CDEF-0123-456789ABCDEF}'/>"
             "<Item Name='b' Type='VI' ID='{01234567-89AB-CDEF-0123-456789ABCDE}'/>"),
         S_OK,
         [](HeldDocument& d) {
             // The full form has 32 hex digits, 4 hyphens and 2 braces, 38 characters. The second
             // ID lacks its last digit, and that leaves the item with a null ID instead of failing
             // the load.
             EXPECT_EQ(Child(d, 0)->ID().toString().units(), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
             EXPECT_TRUE(Child(d, 1)->ID().isNull());
             EXPECT_EQ(d.Write().find("ID="), std::string::npos) << "never written";
         }},
        {"Bool TRUE reads true and writes true",
         Doc("<Item Name='a' Type='VI'><Property Name='b' Type='Bool'>TRUE</Property></Item>"), S_OK,
         [](HeldDocument& d) {
             EXPECT_EQ(Text(Prop(Child(d), u"b")), u"true");
             EXPECT_NE(d.Write().find(">true</Property>"), std::string::npos);
         }},
        {"type words by their first letters",
         Doc("<Item Name='a' Type='VI'><Property Name='i' Type='Integer'>12</Property>"
             "<Property Name='x' Type='Xfoo'>a&lt;b</Property><Property Name='q' Type='Qqq'>t</Property>"
             "<Property Name='n' Type='Qqq'/><Property Name='o' Type='Blob'/></Item>"),
         S_OK,
         [](HeldDocument& d) {
             // Integer, Xfoo and Blob are read as Int, Xml and Bin. Qqq matches no kind, so the
             // content decides: with text the property becomes a string, without text it has no
             // value.
             CProjectDataItem* const a = Child(d);
             EXPECT_EQ(Prop(a, u"i")->Tag(), kzbPropInt);
             EXPECT_EQ(Text(Prop(a, u"i")), u"12");
             EXPECT_EQ(Prop(a, u"x")->Tag(), kzbPropXml);
             EXPECT_EQ(Text(Prop(a, u"x")), u"a&lt;b") << "kept as markup, as for Xml, so that it is written back escaped";
             EXPECT_EQ(Prop(a, u"q")->Tag(), kzbPropStr);
             EXPECT_EQ(Prop(a, u"n")->Tag(), kzbPropNone);
             EXPECT_EQ(Prop(a, u"o")->Tag(), kzbPropBin);
         }},
        {"a Property inside a plain Property fails",
         Doc("<Item Name='a' Type='VI'><Property Name='s' Type='Str'><Property Name='t' Type='Str'/></Property>"
             "</Item>"),
         E_FAIL, nullptr},
        {"markup inside Xml is captured",
         Doc("<Item Name='a' Type='VI'><Property Name='x' Type='Xml'><e/><Property Name='t' Type='Str'>1</Property>"
             "<f a='q&quot;&lt;'>t&amp;<!-- c --><![CDATA[<d>]]></f><?pi x?></Property></Item>"),
         S_OK,
         [](HeldDocument& d) {
             // The captured markup is rebuilt rather than copied: <e/> becomes a start and an end
             // tag, single quotes become double, CDATA turns into escaped text, and the comment
             // and the processing instruction disappear. The inner Property stays text here,
             // although the same nesting fails inside a Str.
             EXPECT_EQ(Text(Prop(Child(d), u"x")),
                       u"<e></e><Property Name=\"t\" Type=\"Str\">1</Property><f a=\"q&quot;&lt;\">t&amp;&lt;d&gt;</f>");
         }},
        {"an empty Property clears the value",
         Doc("<Item Name='a' Type='VI'><Property Name='i' Type='Int'>5</Property><Property Name='i' Type='Int'/>"
             "<Property Name='s' Type='Str'></Property><Property Name='b' Type='Bin'/></Item>"),
         S_OK,
         [](HeldDocument& d) {
             CProjectDataItem* const a = Child(d);
             // Starts at 9 so that the 0 below proves the call wrote it. The second Property named
             // i has no text and replaces the 5 read before it.
             int32_t i = 9;
             EXPECT_EQ(a->GetIntegerProperty(u"i", &i), S_OK);
             EXPECT_EQ(i, 0);
             EXPECT_EQ(Text(Prop(a, u"s")), u"");
             ASSERT_NE(Prop(a, u"b")->Bytes(), nullptr);
             EXPECT_TRUE(Prop(a, u"b")->Bytes()->empty());
         }},
        {"white space of a Str is kept, text beside properties is not",
         Doc("<Item Name='a' Type='VI'>stray<Property Name='s' Type='Str'> x </Property>text</Item>"), S_OK,
         [](HeldDocument& d) { EXPECT_EQ(Text(Prop(Child(d), u"s")), u" x "); }},
        {"a Property needs a Name and a Type", Doc("<Item Name='a' Type='VI'><Property Name='s'/></Item>"), E_FAIL,
         nullptr},
        {"a Property needs an item", "<Property Name='s' Type='Str'/>", E_FAIL, nullptr},
        {"bad XML fails", "<Project><Item></Project>", E_FAIL, nullptr},
        {"a second top-level element fails", "<Project/><Project/>", E_FAIL, nullptr},
        {"nothing at all fails", "", E_FAIL, nullptr},
        {"values that do not convert are cleared and the read goes on",
         Doc("<Item Name='a' Type='VI'><Property Name='i' Type='Int'>x1</Property>"
             "<Property Name='d' Type='Dbl'> 2.5e3 </Property><Property Name='e' Type='Dbl'>junk</Property>"
             "<Property Name='b' Type='Bin'>%%%</Property></Item>"),
         S_OK,
         [](HeldDocument& d) {
             CProjectDataItem* const a = Child(d);
             int32_t i = 9;
             EXPECT_EQ(a->GetIntegerProperty(u"i", &i), S_OK);
             EXPECT_EQ(i, 0);
             double v = -1;
             EXPECT_EQ(a->GetDoubleProperty(u"d", &v), S_OK);
             // Blanks around the number are accepted, so " 2.5e3 " gives 2500. That value is still
             // in v for the next call, which shows that reading e really stores 0.
             EXPECT_EQ(v, 2500.0);
             EXPECT_EQ(a->GetDoubleProperty(u"e", &v), S_OK);
             EXPECT_EQ(v, 0.0);
             EXPECT_EQ(Prop(a, u"b")->Tag(), kzbPropBin);
         }},
        {"a Ref path to an earlier item names it by ID, to a later one stays a path",
         Doc("<Item Name='a' Type='VI'/><Item Name='b' Type='VI'><Property Name='r' Type='Ref'>/a</Property>"
             "<Property Name='l' Type='Ref'>/c</Property></Item><Item Name='c' Type='VI'/>"),
         S_OK,
         [](HeldDocument& d) {
             // Items are attached in document order, so /a can be resolved while b is being read,
             // but c does not exist yet and its path is kept as it stands. Item a carries no ID in
             // the XML, so the ID compared here was given to it during the load.
             EXPECT_EQ(Text(Prop(Child(d, 1), u"r")), Child(d, 0)->ID().toString().units());
             EXPECT_EQ(Text(Prop(Child(d, 1), u"l")), u"/c");
         }},
        {"plug-in records under the root", Doc("<Plugin Name='p&amp;' Version='-1'/><Plugin Name='q' Version='3'/>"),
         S_OK,
         [](HeldDocument& d) {
             uint32_t v = 0;
             EXPECT_EQ(d.doc->GetPluginVersion(u"p&", &v), S_OK);
             // Versions are unsigned 32-bit values, so -1 wraps to 0xFFFFFFFF and is not refused.
             // The name is looked up in its decoded form, "p&" for p&amp; in the XML.
             EXPECT_EQ(v, 0xFFFFFFFFu);
             EXPECT_EQ(d.doc->GetPluginVersion(u"q", &v), S_OK);
             EXPECT_EQ(v, 3u);
             EXPECT_TRUE(d.root()->Children().empty()) << "records, not items";
             EXPECT_FALSE(d.doc->IsDirty());
         }},
        {"a plug-in record without a version fails", Doc("<Plugin Name='p'/>"), E_FAIL, nullptr},
        {"a plug-in record holds nothing", Doc("<Plugin Name='p' Version='1'><Item/></Plugin>"), E_FAIL, nullptr},
        {"a Plugin element deeper down is an item",
         Doc("<Library><Plugin Name='p' Version='1'/></Library>"), S_OK,
         [](HeldDocument& d) {
             // Only a Plugin directly under the root becomes a version record; inside the Library
             // it counts as an ordinary child.
             EXPECT_EQ(d.doc->PluginVersions().size(), 0u);
             EXPECT_EQ(Child(d)->Children().size(), 1u);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each row keeps the tree and the loaded flag of one case out of the
        // next.
        HeldDocument d;
        EXPECT_EQ(d.Parse(c.text), c.result);
        int32_t loaded = 0;
        d.doc->IsLoaded(&loaded);
        EXPECT_EQ(loaded, c.result == S_OK ? 1 : 0);
        if (c.check && c.result == S_OK)
            c.check(d);
    }
}

TEST_F(ProjectXmlReader, FilesParseInChunksAsBuffersDo) {
    HostRootSandbox box;
    std::string const head = "<?xml version='1.0'?>\n<Project><Item Name='a' Type='VI'><Property Name='s' Type='Str'>";
    std::string const tail = "</Property><Property Name='x' Type='Xml'><q a=\"1\"/></Property></Item></Project>";
    // The sizes lie next to multiples of 1024, so the text ends one byte before, exactly on or one
    // byte after such a boundary. The long Str value is what gets split between chunks.
    for (std::size_t size : {std::size_t{1023}, std::size_t{1024}, std::size_t{1025}, std::size_t{2048},
                             std::size_t{1024 + 1023}}) {
        SCOPED_TRACE(size);
        std::string text = head;
        // Stops when just enough room is left for the tail. Every seventh character, starting with
        // the first, is a space, so the value also begins with white space that must survive.
        for (std::size_t i = 0; text.size() + tail.size() < size; ++i)
            text += static_cast<char>(i % 7 ? 'a' + i % 26 : ' ');
        text += tail;
        ASSERT_EQ(text.size(), size);
        std::string const path = "/c/chunk.zbproj";
        std::filesystem::create_directories(box.Host("/c"));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before ParseFile opens it. Binary mode keeps the newline as one byte, and with it the
        // exact size.
        std::ofstream(box.Host(path), std::ios::binary) << text;
        HeldDocument fromFile, fromBuffer;
        // The reader gets the path as the program sees it, while the write above goes through
        // box.Host to reach the same file in the sandbox.
        EXPECT_EQ(CProjectDataBuilder(fromFile.doc).ParseFile(ql::vrq::WideString(path.c_str())), S_OK);
        EXPECT_EQ(fromBuffer.Parse(text), S_OK);
        ExpectSameTree(fromFile.root(), fromBuffer.root());
        EXPECT_EQ(fromFile.Write(), fromBuffer.Write());
    }
    // A cut file fails the same way through both.
    std::string const cut = head + "abc";
    std::ofstream(box.Host("/c/cut.zbproj"), std::ios::binary) << cut;
    HeldDocument d;
    EXPECT_EQ(CProjectDataBuilder(d.doc).ParseFile(ql::vrq::WideString(u"/c/cut.zbproj")), E_FAIL);
    // A file that does not exist and an empty path both end in the same E_FAIL as broken XML.
    EXPECT_EQ(CProjectDataBuilder(d.doc).ParseFile(ql::vrq::WideString(u"/c/none.zbproj")), E_FAIL);
    EXPECT_EQ(CProjectDataBuilder(d.doc).ParseFile(ql::vrq::WideString()), E_FAIL);
}

TEST_F(ProjectXmlReader, NestingIsBoundedByTheEngineLimit) {
    // The outermost Library is itself the root, so nested(2) is one Library inside another and
    // depth counts the root as level 1.
    auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += "<Library>";
        for (std::size_t i = 0; i < depth; ++i)
            text += "</Library>";
        return text;
    };
    HeldDocument limit;
    EXPECT_EQ(limit.Parse(nested(kMaxNestingDepth)), S_OK);
    // Write() runs before Parse is entered, so the text is finished by the time the load drops the
    // tree it came from.
    EXPECT_EQ(limit.Parse(limit.Write()), S_OK) << "what is read at the limit is written and read again";
    // The first depth is one past the limit and pins the exact edge; the far larger ones must end
    // in the same orderly failure.
    for (std::size_t depth : {std::size_t{kMaxNestingDepth} + 1, std::size_t{1000}, std::size_t{100000}}) {
        HeldDocument d;
        EXPECT_EQ(d.Parse(nested(depth)), E_FAIL) << depth;
        ASSERT_NE(d.root(), nullptr) << "items attached before the failure stay";
    }
    // Deep markup inside an Xml value is text, not items.
    HeldDocument xml;
    // The loop above expects 1000 nested items to fail, so success here shows that elements inside
    // an Xml value do not count towards the limit.
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<e>";
    for (int i = 0; i < 1000; ++i)
        deep += "</e>";
    EXPECT_EQ(xml.Parse(Doc("<Item Name='a' Type='VI'><Property Name='x' Type='Xml'>" + deep + "</Property></Item>")),
              S_OK);
}

TEST_F(ProjectXmlReader, ASecondItemWithTheSameIdGetsAFreshOne) {
    // Must exist before the parse, since the duplicate is reported while the second item is read.
    CapturedReports reports;
    HeldDocument d;
    ASSERT_EQ(d.Parse(Doc("<Item Name='a' Type='VI' ID='{01234567-89AB-CDEF-0123-456789ABCDEF}'/>"
                          "<Item Name='b' Type='VI' ID='{01234567-89AB-CDEF-0123-456789ABCDEF}'/>")),
              S_OK);
    // The first item in document order keeps the ID from the XML; the later one gets the new ID,
    // and both can be found.
    CProjectDataItem* const a = Child(d, 0);
    CProjectDataItem* const b = Child(d, 1);
    EXPECT_EQ(a->ID().toString().units(), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_NE(b->ID(), a->ID());
    EXPECT_EQ(d.doc->FindItem(a->ID()), a);
    EXPECT_EQ(d.doc->FindItem(b->ID()), b);
    EXPECT_TRUE(reports.contains("duplicate item ID"));
    b->Delete();
    EXPECT_EQ(d.doc->FindItem(a->ID()), a) << "deleting the second leaves the first in the map";
}

TEST_F(ProjectXmlReader, AFailedParseReleasesWhatItHeld) {
    HeldDocument d;
    // Item b has no Type, so the parse fails two levels below the Library, when its ancestors are
    // already in the tree.
    EXPECT_EQ(d.Parse(Doc("<Library><Item Name='a' Type='VI'><Item Name='b'/></Item></Library>")), E_FAIL);
    ASSERT_NE(d.root(), nullptr);
    // Root, Library and "a" were attached; nothing else lives.
    EXPECT_EQ(d.doc->LiveItems(), 3);
    EXPECT_EQ(d.Parse("<Library/>"), S_OK) << "a load drops the old tree first";
    // The Library is now the root and the one live item, so the three from the failed load are
    // gone.
    EXPECT_EQ(d.doc->LiveItems(), 1);
}

}  // namespace ZB_FILE_LOCAL
