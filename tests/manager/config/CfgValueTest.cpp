// Tests of the readers and writers of typed configuration values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "manager/config/CfgValue.h"
#include "manager/report/LStr.h"
#include "manager/text/HObjList.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

std::string Written(int32_t type, void const* value) {
    std::string text = "<unset>";
    EXPECT_EQ(CfgWriteValue(type, value, &text), mgNoErr);
    return text;
}

class CfgValueTest : public ZoneTest {
protected:
    void TearDown() override {
        for (UHandle h : m_handles)
            DSDisposeHandle(h);
    }
    UHandle Handle(uint32_t size = 0) {
        UHandle h = DSNewHClr(size);
        m_handles.push_back(h);
        return h;
    }
    UHandle PStrHandle(std::string const& s, uint32_t size = 0) {
        UHandle h = Handle(size ? size : static_cast<uint32_t>(s.size() + 1));
        (*h)[0] = static_cast<uChar>(s.size());
        std::memcpy(*h + 1, s.data(), s.size());
        return h;
    }
    UHandle StrList(std::vector<std::string> const& elements) {
        std::string bytes(4, '\0');
        int32_t n = static_cast<int32_t>(elements.size());
        std::memcpy(bytes.data(), &n, 4);
        for (std::string const& e : elements)
            bytes += static_cast<char>(e.size()) + e;
        UHandle h = Handle(static_cast<uint32_t>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }
    static std::vector<std::string> StrListElements(UHandle h) {
        int32_t n;
        std::memcpy(&n, *h, 4);
        std::vector<std::string> out;
        uChar* at = *h + 4;
        for (int32_t i = 0; i < n; ++i, at += 1 + at[0])
            out.emplace_back(reinterpret_cast<char*>(at + 1), at[0]);
        return out;
    }
    UHandle LongList(std::vector<int32_t> const& values) {
        UHandle h = Handle(static_cast<uint32_t>(4 * (values.size() + 1)));
        int32_t n = static_cast<int32_t>(values.size());
        std::memcpy(*h, &n, 4);
        if (n)
            std::memcpy(*h + 4, values.data(), 4 * values.size());
        return h;
    }
    static std::vector<int32_t> LongListValues(UHandle h) {
        int32_t n;
        std::memcpy(&n, *h, 4);
        std::vector<int32_t> out(static_cast<std::size_t>(n));
        if (n)
            std::memcpy(out.data(), *h + 4, 4 * out.size());
        return out;
    }
    std::vector<UHandle> m_handles;
};

TEST(CfgValueColor, ValidateColor) {
    struct Case {
        uint32_t c;
        bool ok;
    } const cases[] = {
        {0, true},           {0xFFFFFF, true},     {0x1000000, true}, {0x1000001, false},
        {0x1000002, false},  {0x1000003, true},    {0x100003D, true}, {0x100003E, false},
        {0x2000000, false},  {0xFFFFFFFF, false},
    };
    for (Case const& c : cases) {
        int32_t ok = -1;
        EXPECT_EQ(ValidateColor(c.c, &ok, 0), c.ok ? c.c : 0u) << std::hex << c.c;
        EXPECT_EQ(ok, c.ok ? 1 : 0) << std::hex << c.c;
    }
    EXPECT_EQ(ValidateColor(5, nullptr, 0), 5u);
}

TEST(CfgValueColor, ReadsHexTransparentAndRefusesNonColours) {
    struct Case {
        char const* text;
        uint32_t color;
        MgErr err;
    } const cases[] = {
        {"#00ff0000", 0xFF0000, 0},  {"00FF00", 0xFF00, 0},      {"  #ff", 0xFF, 0},
        {"transparent", 0x1000000, 0}, {"TRANSPARENT", 0x1000000, 0}, {"Transparently", 0x1000000, 0},
        {"1000001", 0, 1},           {"", 0, 0},                 {"xyz", 0, 0},
        {"-1", 0, 1},                {"1000003", 0x1000003, 0},  {"123456789abc", 0, 1},
    };
    for (Case const& c : cases) {
        uint32_t color = 0xDEAD;
        EXPECT_EQ(CfgReadValue(kCfgColor, c.text, &color), c.err) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
    }
}

TEST(CfgValueColor, WritesWhatReadsBack) {
    for (uint32_t c : {0xFF0000u, 0u, 0x1000000u, 0x1000003u}) {
        uint32_t back = 1;
        std::string text = Written(kCfgColor, &c);
        EXPECT_EQ(CfgReadValue(kCfgColor, text, &back), mgNoErr) << text;
        EXPECT_EQ(back, c);
    }
    uint32_t red = 0xFF0000, clear = 0x1000000;
    EXPECT_EQ(Written(kCfgColor, &red), "#00ff0000");
    EXPECT_EQ(Written(kCfgColor, &clear), "transparent");
}

TEST(CfgValueRect, AnyOneCharacterSeparatesFourNumbers) {
    for (char const* text : {"1,2,3,4", "1, 2, 3, 4", "1;2;3;4", "1,2,3,4,5", " +1x2y3z4 tail"}) {
        int16_t r[4] = {};
        ASSERT_EQ(CfgReadValue(kCfgRect, text, r), mgNoErr) << text;
        EXPECT_EQ(r[0], 1);
        EXPECT_EQ(r[1], 2);
        EXPECT_EQ(r[2], 3);
        EXPECT_EQ(r[3], 4);
    }
    for (char const* text : {"1,2,3", "1,2,3,", "1,,2,3,4", "", "a,b,c,d"}) {
        int16_t r[4] = {9, 9, 9, 9};
        EXPECT_EQ(CfgReadValue(kCfgRect, text, r), 21) << text;
        EXPECT_EQ(r[0] + r[1] + r[2] + r[3], 36) << text;
    }
    int16_t r[4] = {-10, 20, 300, -4000};
    EXPECT_EQ(Written(kCfgRect, r), "-10,20,300,-4000");
}

TEST(CfgValueScalars, Booleans) {
    struct Case {
        char const* text;
        int32_t value;
        MgErr err;
    } const cases[] = {
        {"Yes", 1, 0}, {"ON", 1, 0}, {"true", 1, 0}, {"no", 0, 0}, {"Off", 0, 0},
        {"FALSE", 0, 0}, {"1", 7, 21}, {"yes ", 7, 21}, {"", 7, 21},
    };
    for (Case const& c : cases) {
        int32_t v = 7;
        EXPECT_EQ(CfgReadValue(kCfgBoolean, c.text, &v), c.err) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    int32_t on = 5, off = 0;
    EXPECT_EQ(Written(kCfgBoolean, &on), "True");
    EXPECT_EQ(Written(kCfgBoolean, &off), "False");
    int32_t back = 0;
    EXPECT_EQ(CfgReadValue(kCfgBoolean, "True", &back), mgNoErr);
    EXPECT_EQ(back, 1);
}

TEST(CfgValueScalars, LongsAndFloats) {
    struct LongCase {
        char const* text;
        int32_t value;
        MgErr err;
    } const longs[] = {
        {"42", 42, 0},          {" -7  ", -7, 0},   {"+3", 3, 0},        {"99999999999", INT32_MAX, 0},
        {"-99999999999", INT32_MIN, 0}, {"12x", 5, 21}, {"", 5, 21},     {"1.5", 5, 21},
    };
    for (LongCase const& c : longs) {
        int32_t v = 5;
        EXPECT_EQ(CfgReadValue(kCfgLong, c.text, &v), c.err) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    int32_t n = -1234;
    EXPECT_EQ(Written(kCfgLong, &n), "-1234");

    struct FloatCase {
        char const* text;
        float value;
        MgErr err;
    } const floats[] = {
        {"1.5", 1.5f, 0}, {" -2.5e1 ", -25.0f, 0}, {".5", 0.5f, 0}, {"3", 3.0f, 0},
        {"1.5e", 9.0f, 21}, {"abc", 9.0f, 21}, {"", 9.0f, 21}, {"1.5 x", 9.0f, 21},
    };
    for (FloatCase const& c : floats) {
        float v = 9.0f;
        EXPECT_EQ(CfgReadValue(kCfgFloat, c.text, &v), c.err) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    float inf = 0;
    EXPECT_EQ(CfgReadValue(kCfgFloat, "-Inf", &inf), mgNoErr);
    EXPECT_TRUE(std::isinf(inf) && inf < 0);
    float f = 1.5f;
    EXPECT_EQ(Written(kCfgFloat, &f), "1.500000");
}

TEST_F(CfgValueTest, PascalStrings) {
    UHandle h = Handle(1);
    ASSERT_EQ(CfgReadValue(kCfgPStr, std::string(255, 'x'), h), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 256);
    EXPECT_EQ((*h)[0], 255);
    EXPECT_EQ(CfgReadValue(kCfgPStr, std::string(256, 'x'), h), 21);
    ASSERT_EQ(CfgReadValue(kCfgPStr, "abc", h), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 4);
    EXPECT_EQ(Written(kCfgPStr, h), "\"abc\"");

    UHandle fixed = PStrHandle("", 256);
    ASSERT_EQ(CfgReadValue(kCfgPStrInPlace, "hello", fixed), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(fixed), 256);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*fixed + 1), (*fixed)[0]), "hello");
    EXPECT_EQ(Written(kCfgPStrInPlace, fixed), "\"hello\"");
    // A block too small for the text is not written past its end.
    UHandle small = PStrHandle("ab");
    EXPECT_EQ(CfgReadValue(kCfgPStrInPlace, "abcdef", small), mgArgErr);
    EXPECT_EQ((*small)[0], 2);
    UHandle quoted = PStrHandle("say \"hi\"");
    EXPECT_EQ(Written(kCfgPStr, quoted), "\"say \"hi\"\"");
}

TEST_F(CfgValueTest, LongStrings) {
    LStr** s = nullptr;
    ASSERT_EQ(CfgReadValue(kCfgLStr, "long text", &s), mgNoErr);
    ASSERT_NE(s, nullptr);
    m_handles.push_back(reinterpret_cast<UHandle>(s));
    EXPECT_EQ((*s)->cnt, 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*s)->str), 9), "long text");
    ASSERT_EQ(CfgReadValue(kCfgLStr, std::string(1000, 'z'), &s), mgNoErr);
    EXPECT_EQ((*s)->cnt, 1000);
    EXPECT_EQ(Written(kCfgLStr, s).size(), 1002u);
    EXPECT_EQ(Written(kCfgLStr, nullptr), "\"\"");
}

TEST_F(CfgValueTest, StringListsWithAndWithoutEscapes) {
    UHandle list = StrList({"a;b", "c"});
    std::string text = Written(kCfgEscStrList, list);
    EXPECT_EQ(text, "\"a\\;b;c\"");
    std::string inner = text.substr(1, text.size() - 2);  // the accessor strips the quotes
    UHandle back = Handle(4);
    ASSERT_EQ(CfgReadValue(kCfgEscStrList, inner, back), mgNoErr);
    EXPECT_EQ(StrListElements(back), (std::vector<std::string>{"a;b", "c"}));
    ASSERT_EQ(CfgReadValue(kCfgStrList, inner, back), mgNoErr);
    EXPECT_EQ(StrListElements(back), (std::vector<std::string>{"a\\", "b", "c"}));

    UHandle slashes = StrList({"x\\y", "\\"});
    text = Written(kCfgEscStrList, slashes);
    EXPECT_EQ(text, "\"x\\\\y;\\\\\"");
    ASSERT_EQ(CfgReadValue(kCfgEscStrList, text.substr(1, text.size() - 2), back), mgNoErr);
    EXPECT_EQ(StrListElements(back), (std::vector<std::string>{"x\\y", "\\"}));
    EXPECT_EQ(Written(kCfgStrList, StrList({"p", "q"})), "\"p;q\"");
    EXPECT_EQ(Written(kCfgStrList, StrList({})), "\"\"");

    struct Case {
        char const* text;
        std::vector<std::string> elements;
    } const cases[] = {
        {"", {}}, {";", {"", ""}}, {"a;", {"a", ""}}, {"one", {"one"}}, {"a;;b", {"a", "", "b"}},
    };
    for (Case const& c : cases) {
        ASSERT_EQ(CfgReadValue(kCfgStrList, c.text, back), mgNoErr) << c.text;
        EXPECT_EQ(StrListElements(back), c.elements) << c.text;
    }
    ASSERT_EQ(CfgReadValue(kCfgStrList, "kept", back), mgNoErr);
    EXPECT_EQ(CfgReadValue(kCfgStrList, "a;" + std::string(256, 'x'), back), 21);
    EXPECT_EQ(StrListElements(back), (std::vector<std::string>{"kept"}));
}

TEST_F(CfgValueTest, LongLists) {
    struct Case {
        char const* text;
        std::vector<int32_t> values;
        MgErr err;
    } const cases[] = {
        {"1;2;3", {1, 2, 3}, 0}, {"1;;2", {1, 2}, 0}, {"1 2", {1, 2}, 0}, {";1", {1}, 0},
        {"1,x", {1}, 21},        {"", {}, 0},         {"-5;", {-5}, 0},   {"x", {}, 21},
        {"99999999999", {INT32_MAX}, 0},
    };
    for (Case const& c : cases) {
        UHandle list = LongList({7, 7, 7, 7});
        EXPECT_EQ(CfgReadValue(kCfgLongList, c.text, list), c.err) << c.text;
        EXPECT_EQ(LongListValues(list), c.values) << c.text;
    }
    EXPECT_EQ(Written(kCfgLongList, LongList({1, -2, 3})), "1;-2;3");
    EXPECT_EQ(Written(kCfgLongList, LongList({})), "");
    UHandle back = Handle(0);
    ASSERT_EQ(CfgReadValue(kCfgLongList, Written(kCfgLongList, LongList({4, 5})), back), mgNoErr);
    EXPECT_EQ(LongListValues(back), (std::vector<int32_t>{4, 5}));
}

TEST_F(CfgValueTest, ListWritersRefuseCountsBeyondTheirHandles) {
    UHandle longs = LongList({1});
    int32_t tooMany = 100;
    std::memcpy(*longs, &tooMany, 4);
    std::string text;
    EXPECT_EQ(CfgWriteValue(kCfgLongList, longs, &text), mgArgErr);
    UHandle strs = StrList({"abc"});
    (*strs)[4] = 200;  // an element longer than what is there
    EXPECT_EQ(CfgWriteValue(kCfgStrList, strs, &text), mgArgErr);
    EXPECT_EQ(CfgWriteValue(kCfgPathList, longs, &text), mgArgErr);
    EXPECT_EQ(CfgWriteValue(kCfgStrList, nullptr, &text), mgArgErr);
}

TEST_F(CfgValueTest, Paths) {
    Path_t** p = nullptr;
    ASSERT_EQ(CfgReadValue(kCfgPath, "/c/ql-rt/system", &p), mgNoErr);
    OwnedPath owned(p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"c", "ql-rt", "system"}));
    std::string text = Written(kCfgPath, p);
    EXPECT_EQ(text, "/c/ql-rt/system");
    EXPECT_EQ(Written(kCfgPathRef, &p), text);
    Path_t** back = nullptr;
    ASSERT_EQ(CfgReadValue(kCfgPath, text, &back), mgNoErr);
    OwnedPath ownedBack(back);
    EXPECT_TRUE(FPathEqual(p, back));
}

TEST_F(CfgValueTest, PathListsSkipLeadingSpacesAndKeepTrailingOnes) {
    UHandle list = Handle(0);
    ASSERT_EQ(CfgReadValue(kCfgPathList, "/a/b;  /c ;   ;/d", list), mgNoErr);
    ASSERT_EQ(HObjListData(list)->count, 3);
    Path_t** const* paths = reinterpret_cast<Path_t** const*>(HObjListEntries(list));
    EXPECT_EQ(Names(paths[0]), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Names(paths[1]), (std::vector<std::string>{"c "}));
    EXPECT_EQ(Names(paths[2]), (std::vector<std::string>{"d"}));
    std::string text = Written(kCfgPathList, list);
    EXPECT_EQ(text, "\"/a/b;/c ;/d\"");
    UHandle back = Handle(0);
    ASSERT_EQ(CfgReadValue(kCfgPathList, text.substr(1, text.size() - 2), back), mgNoErr);
    EXPECT_EQ(HObjListData(back)->count, 3);
    for (UHandle l : {list, back})
        for (int32_t i = 0; i < HObjListData(l)->count; ++i)
            FDisposePath(static_cast<Path_t**>(HObjListEntries(l)[i]));
    UHandle empty = Handle(0);
    ASSERT_EQ(CfgReadValue(kCfgPathList, "", empty), mgNoErr);
    EXPECT_EQ(HObjListData(empty)->count, 0);
    EXPECT_EQ(Written(kCfgPathList, empty), "\"\"");
}

TEST(CfgValueFonts, NameSizeAndLetters) {
    struct Case {
        char const* text;
        MgErr err;
    } const cases[] = {
        {"\"Helvetica\" 12 bu", 0}, {"x \"Mono\" 9", 0}, {"\"Helvetica 12", 21}, {"Helvetica 12", 21},
        {"\"\" 12", 21},              {"\"Mono\"", 21},     {"\"Mono\" x", 21},
    };
    for (Case const& c : cases) {
        int32_t font = -1;
        EXPECT_EQ(CfgReadValue(kCfgFont, c.text, &font), c.err) << c.text;
        EXPECT_EQ(font, c.err ? -1 : 0) << c.text;
    }
    std::string longName = "\"" + std::string(256, 'n') + "\" 10";
    int32_t font = -1;
    EXPECT_EQ(CfgReadValue(kCfgFont, longName, &font), 21);
    EXPECT_EQ(Written(kCfgFont, &font), "\"\" 0");
}

TEST(CfgValueTypes, TypesWithoutReaderOrWriter) {
    int32_t v = 0;
    std::string text;
    EXPECT_EQ(CfgReadValue(kCfgPathRef, "/a", &v), 21);
    EXPECT_EQ(CfgReadValue(15, "x", &v), 21);
    EXPECT_EQ(CfgWriteValue(15, &v, &text), 19);
    EXPECT_EQ(CfgWriteValue(-1, &v, &text), 19);
    EXPECT_EQ(CfgReadValue(kCfgLong, "1", nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
