// The protocol URL of the support library: valid paths, their components and
// renderings, and the text forms of composed URLs.
#include <gtest/gtest.h>

#include <string>

#include "platform/VRQExceptions.h"
#include "platform/VRQFlexData.h"

namespace ZB_FILE_LOCAL {

using namespace ql::vrq;

std::string Narrow(WideString const& w) {
    return WideToUtf8(w).units();
}

TEST(VRQTavroURLTest, ParsesTheThreeRenderings) {
    struct Row {
        char const* text;
        int32_t rendering;
        std::size_t components;
        char const* first;
    };
    // The leading separators decide the rendering: two give kNetwork, one kRooted, none kRelative.
    // They belong to no component, so host, a and b make three in the first row. Forward slashes
    // work as well when used throughout.
    Row const rows[] = {
        {"\\\\host\\a\\b", TavroURL::kNetwork, 3, "host"},
        {"\\a\\b", TavroURL::kRooted, 2, "a"},
        {"a\\b\\c", TavroURL::kRelative, 3, "a"},
        {"name", TavroURL::kRelative, 1, "name"},
        {"//host/a", TavroURL::kNetwork, 2, "host"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.text);
        ASSERT_TRUE(TavroURL::isValidPath(WideString(r.text)));
        TavroURL const url = TavroURL::parse(WideString(r.text));
        EXPECT_EQ(url.rendering(), r.rendering);
        ASSERT_EQ(url.componentCount(), r.components);
        EXPECT_EQ(Narrow(url.component(0)), r.first);
        // The text comes back as written; //host/a is not turned into backslashes.
        EXPECT_EQ(Narrow(url.str()), r.text);
    }
}

TEST(VRQTavroURLTest, RefusesWhatIsNoPath) {
    std::string const tooLong(TavroURL::kMaxPathUnits + 1, 'a');
    std::string manyParts;
    // The loop includes i == kMaxComponents and so builds one component too many.
    for (std::size_t i = 0; i <= TavroURL::kMaxComponents; ++i)
        manyParts += i ? "\\a" : "a";
    // In turn: nothing at all, an empty component, a trailing separator, a separator alone, mixed
    // separators, a control character, three leading separators, and the two exceeded limits.
    for (std::string const& text : {std::string(), std::string("a\\\\b"), std::string("a\\"), std::string("\\"),
                                    std::string("a/b\\c"), std::string("a\tb"), std::string("\\\\\\x"), tooLong,
                                    manyParts}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TavroURL::isValidPath(WideString(text.c_str(), text.size())));
        EXPECT_THROW(TavroURL::parse(WideString(text.c_str(), text.size())), exception::InvalidArgument);
    }
}

TEST(VRQTavroURLTest, ExtendsWithTheSeparator) {
    TavroURL url(WideString("localhost"), TavroURL::kNetwork);
    // extend changes url itself and returns it, so the calls can be chained.
    url.extend(u'\\', TavroURL(WideString("Zembrol"), TavroURL::kRelative))
        .extend(u'\\', TavroURL::parse(WideString("item")));
    EXPECT_EQ(Narrow(url.str()), "\\\\localhost\\Zembrol\\item");
    EXPECT_EQ(url.componentCount(), 3u);
    // The colon is refused as a separator; x alone would be a valid component.
    EXPECT_THROW(url.extend(u':', TavroURL(WideString("x"), TavroURL::kRelative)), exception::InvalidArgument);
}

TEST(VRQTavroURLTest, TailIsRelative) {
    TavroURL const url = TavroURL::parse(WideString("\\\\m\\lib\\item"));
    // Dropping the first component m takes the leading backslashes with it, since the result is
    // relative.
    EXPECT_EQ(Narrow(url.tail(1).str()), "lib\\item");
    EXPECT_EQ(url.tail(1).rendering(), TavroURL::kRelative);
    // Skipping more than the three components there are gives an empty URL, not an exception.
    EXPECT_EQ(Narrow(url.tail(5).str()), "");
}

TEST(VRQTavroURLTest, ComponentMustBeOne) {
    // With a rendering given, the constructor takes exactly one component; a text with separators
    // has to go through parse.
    EXPECT_THROW(TavroURL(WideString(""), TavroURL::kNetwork), exception::InvalidArgument);
    EXPECT_THROW(TavroURL(WideString("a\\b"), TavroURL::kNetwork), exception::InvalidArgument);
    // The component is fine here, so the throw is for 3, which is no rendering.
    EXPECT_THROW(TavroURL(WideString("a"), 3), exception::InvalidArgument);
}

TEST(VRQTavroURLTest, TextAloneIsKept) {
    // Without a rendering the text is not parsed, so a scheme and a double slash in the middle
    // pass through.
    EXPECT_EQ(Narrow(TavroURL(WideString("ni.var.psp://x/y")).str()), "ni.var.psp://x/y");
}

}  // namespace ZB_FILE_LOCAL
