// Finding elements of XML text by tag: start tags at or after an offset,
// self-closing ones, nested ones of the same name, and texts that end early.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/xml/XmlElementFinder.h"

namespace ZB_FILE_LOCAL {

// The length goes along with the pointer, as the finder works on a counted text. A literal passed
// as text becomes a temporary string that is gone once this returns; the results stay usable
// because XmlElement holds strings of its own.
MgErr Find(std::string const& text, char const* tag, int32_t offset, bool atOffset, XmlElement* found) {
    return FindXMLElement(text.data(), static_cast<int32_t>(text.size()), tag, offset, atOffset, found);
}

// The nested rows can be followed by depth. In the one that ends in tail, the depth goes 1, 2, 1,
// stays at 1 over the self-closing tag and reaches 0 at the end tag finishing at offset 20, so
// tail is in neither the content nor the element.
TEST(XmlElementFinderTest, ElementsFound) {
    struct Case {
        char const* what;
        char const* text;
        char const* tag;
        int32_t offset;
        bool atOffset;
        char const* attributes;
        char const* content;
        // Offset just past the whole element, counted from the start of the text and not from the
        // search offset. In the trimmed row the start tag ends at 13, the content with its white
        // space at 18, and the six characters of the end tag bring it to 24.
        int32_t next;
    } const cases[] = {
        {"a plain element", "<a>x</a>", "a", 0, false, "", "x", 8},
        {"content and attributes trimmed", "<Val  k=\"1\"\t> 42\r\n</Val>", "Val", 0, true, "k=\"1\"", "42", 24},
        {"after other text", "<r><a>1</a></r>", "a", 0, false, "", "1", 11},
        {"at the offset", "x<a>1</a>", "a", 1, true, "", "1", 9},
        {"the first at or after the offset", "<a>1</a><a>2</a>", "a", 1, false, "", "2", 16},
        {"self-closing", "<Name/>rest", "Name", 0, true, "", "", 7},
        {"self-closing with attributes", "<Name k='v' />", "Name", 0, false, "k='v'", "", 14},
        {"a longer name is another tag", "<ab>1</ab><a>2</a>", "a", 0, false, "", "2", 18},
        {"a longer end tag is not the end", "<a>1</ab>2</a>", "a", 0, false, "", "1</ab>2", 14},
        {"nested elements of the name", "<a><a>1</a><a/>2</a>tail", "a", 0, false, "", "<a>1</a><a/>2", 20},
        {"deeper nesting", "<a> <a><a></a></a> </a>", "a", 0, false, "", "<a><a></a></a>", 23},
        {"white space before the end tag's >", "<a>1</a >", "a", 0, false, "", "1", 9},
        {"an empty element", "<a></a>", "a", 0, false, "", "", 7},
        {"a self-closing tag before an open one", "<b/><a>", "b", 0, true, "", "", 4},
        {"the name followed by a line break", "<a\nk=1>v</a>", "a", 0, false, "k=1", "v", 12},
        {"a > in the content", "<a>1 > 0</a>", "a", 0, false, "", "1 > 0", 12},
    };
    for (Case const& c : cases) {
        XmlElement found;
        // No row expects 99, so a search that leaves next unset fails the comparison below.
        found.next = 99;
        ASSERT_EQ(Find(c.text, c.tag, c.offset, c.atOffset, &found), mgNoErr) << c.what;
        EXPECT_EQ(found.attributes, c.attributes) << c.what;
        EXPECT_EQ(found.content, c.content) << c.what;
        EXPECT_EQ(found.next, c.next) << c.what;
    }
}

// Absence is not an error: the search returns mgNoErr and only next, at -1, tells that nothing was
// found. An error means that a matching start tag was seen but the text ended too early. Once the
// outer start tag is complete, whatever is cut off later, even a nested start tag, counts as a
// missing end tag.
TEST(XmlElementFinderTest, NotFoundAndErrors) {
    struct Case {
        char const* what;
        char const* text;
        char const* tag;
        int32_t offset;
        bool atOffset;
        MgErr err;
    } const cases[] = {
        {"no such tag", "<b>1</b>", "a", 0, false, mgNoErr},
        {"not at the offset", "x<a>1</a>", "a", 0, true, mgNoErr},
        {"before the offset only", "<a>1</a>x", "a", 1, false, mgNoErr},
        {"only a longer name", "<ab>1</ab>", "a", 0, false, mgNoErr},
        {"only an end tag", "</a>", "a", 0, false, mgNoErr},
        {"the empty text", "", "a", 0, false, mgNoErr},
        {"a start tag without >", "<a k=1", "a", 0, false, kXmlNoStartTagEnd},
        {"the name at the very end", "x<a", "a", 0, false, kXmlNoStartTagEnd},
        {"no end tag", "<a>1", "a", 0, false, kXmlNoEndTag},
        {"an end tag without >", "<a>1</a", "a", 0, false, kXmlNoEndTag},
        {"a nested element left open", "<a><a>1</a>", "a", 0, false, kXmlNoEndTag},
        {"a nested start tag without >", "<a>1<a", "a", 0, false, kXmlNoEndTag},
        {"only longer end tags", "<a>1</ab></abc>", "a", 0, false, kXmlNoEndTag},
    };
    for (Case const& c : cases) {
        XmlElement found;
        // Content left from an earlier search must be cleared, both when nothing is found and when
        // the search fails.
        found.content = "stale";
        EXPECT_EQ(Find(c.text, c.tag, c.offset, c.atOffset, &found), c.err) << c.what;
        EXPECT_EQ(found.next, -1) << c.what;
        EXPECT_EQ(found.content, "") << c.what;
    }
}

TEST(XmlElementFinderTest, BadArguments) {
    std::string const text = "<a>1</a>";
    // The length is 8, so offset 8 is still accepted further down, while n + 1, which is 9, is
    // refused.
    auto const n = static_cast<int32_t>(text.size());
    XmlElement found;
    struct Case {
        char const* what;
        char const* text;
        int32_t length;
        char const* tag;
        int32_t offset;
        // Rows that want a result share the one local above; the last row passes null to show that
        // a missing result is refused as well.
        XmlElement* found;
    } const cases[] = {
        {"a null text", nullptr, n, "a", 0, &found},
        {"a null tag", text.data(), n, nullptr, 0, &found},
        {"an empty tag", text.data(), n, "", 0, &found},
        {"a tag with a space", text.data(), n, "a b", 0, &found},
        {"a tag with markup", text.data(), n, "a>", 0, &found},
        {"a negative offset", text.data(), n, "a", -1, &found},
        {"an offset past the end", text.data(), n, "a", n + 1, &found},
        {"a negative length", text.data(), -1, "a", 0, &found},
        {"no result", text.data(), n, "a", 0, nullptr},
    };
    for (Case const& c : cases) {
        for (bool atOffset : {false, true}) {
            // Set again before each call, so that the -1 expected below must come from this very
            // call: even refused arguments reset the result.
            found.next = 99;
            EXPECT_EQ(FindXMLElement(c.text, c.length, c.tag, c.offset, atOffset, c.found), mgArgErr) << c.what;
            if (c.found) {
                EXPECT_EQ(found.next, -1) << c.what;
            }
        }
    }
    // The offset at the end is inside the text: nothing is found there; nor
    // in a null text of length 0, which is empty.
    EXPECT_EQ(FindXMLElement(text.data(), n, "a", n, false, &found), mgNoErr);
    // The last row of the table passed no result, so next was still 99 before this search; the -1
    // was written by it.
    EXPECT_EQ(found.next, -1);
    for (bool atOffset : {false, true}) {
        found.next = 99;
        EXPECT_EQ(FindXMLElement(nullptr, 0, "a", 0, atOffset, &found), mgNoErr);
        EXPECT_EQ(found.next, -1);
    }
}

TEST(XmlElementFinderTest, ReadsOnlyTheLengthGiven) {
    // The text goes on past the length: the end tag there is not seen.
    std::string const text = "<a>1</a>";
    XmlElement found;
    // Six bytes end right after the slash of the end tag, so the element was opened but never
    // closed.
    EXPECT_EQ(FindXMLElement(text.data(), 6, "a", 0, false, &found), kXmlNoEndTag);
    // Two bytes hold the bracket and the name only, so the start tag itself is incomplete.
    EXPECT_EQ(FindXMLElement(text.data(), 2, "a", 0, false, &found), kXmlNoStartTagEnd);
    // A copy of exactly that length, so a read past it would be caught.
    std::vector<char> const cut(text.begin(), text.begin() + 7);
    // Seven bytes lack just the final bracket of the end tag, which is enough to leave the element
    // unclosed.
    EXPECT_EQ(FindXMLElement(cut.data(), 7, "a", 0, false, &found), kXmlNoEndTag);
}

TEST(XmlElementFinderTest, WalksSiblingsByTheOffsetAfterEach) {
    std::string const text = "<L><i>1</i>\n  <i k=\"2\">two</i><i/><x/><i>3</i></L>";
    XmlElement list;
    ASSERT_EQ(Find(text, "L", 0, true, &list), mgNoErr);
    EXPECT_EQ(list.next, static_cast<int32_t>(text.size()));
    std::vector<std::string> contents;
    std::vector<std::string> attributes;
    XmlElement item;
    // Offsets here count from the start of list.content, not of text. Each search resumes where
    // the last element ended: the first item ends at 8, the second at 27. The test of next is what
    // ends the walk, because running out of items still returns mgNoErr.
    for (int32_t at = 0; Find(list.content, "i", at, false, &item) == mgNoErr && item.next >= 0; at = item.next) {
        contents.push_back(item.content);
        attributes.push_back(item.attributes);
    }
    // The self-closing item gives an empty string and keeps its place; the x element between the
    // items is passed over because the search need not match at the offset.
    EXPECT_EQ(contents, (std::vector<std::string>{"1", "two", "", "3"}));
    EXPECT_EQ(attributes, (std::vector<std::string>{"", "k=\"2\"", "", ""}));
}

TEST(XmlElementFinderTest, DeepNestingIsLinear) {
    // 200000 nested elements: each byte is looked at a few times only, so
    // this is quick however deep the nesting.
    constexpr int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<a>";
    // Copied before the end tags are added, to serve below as the unclosed text.
    std::string const open = text;
    for (int i = 0; i < kDepth; ++i)
        text += "</a>";
    XmlElement found;
    ASSERT_EQ(Find(text, "a", 0, true, &found), mgNoErr);
    EXPECT_EQ(found.next, static_cast<int32_t>(text.size()));
    // Only the outermost pair is taken off, three characters for its start tag and four for its
    // end tag: 1400000 - 7 = 1399993.
    EXPECT_EQ(found.content.size(), text.size() - 7);
    // Unclosed, it fails the same way.
    EXPECT_EQ(Find(open, "a", 0, true, &found), kXmlNoEndTag);
    // Many start tags without an end: the search does not restart at each.
    std::string const starts(kDepth, '<');
    // Only the last bracket is followed by the name, and the text ends there, hence the missing
    // end of the start tag.
    EXPECT_EQ(Find(starts + "a", "a", 0, false, &found), kXmlNoStartTagEnd);
}

}  // namespace ZB_FILE_LOCAL
