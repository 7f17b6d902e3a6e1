// Parsing, building, copying, matching and ordering .NET assembly names.
#include "dotnet/DNAssemblyName.h"

#include <gtest/gtest.h>

#include <string>

#include "dotnet/support/DNTestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr char kFull[] = "Foo, Version=1.2.3.4, Culture=en-US, PublicKeyToken=b77a5c561934e089";

struct ParseCase {
    char const* text;
    Outcome outcome;
    char const* name;
    char const* versionText;
    DNVersion version;
    char const* culture;
    char const* token;
    char const* fullName;
};

// A text the parser refuses.
ParseCase Refused(char const* text, Outcome outcome) {
    ParseCase c{};
    c.text = text;
    c.outcome = outcome;
    return c;
}

TEST_F(DotNetTest, AssemblyNameParser) {
    Outcome const ok;
    Outcome const one{mgArgErr, false, ""};
    Outcome const invalid{mgArgErr, true, "Invalid Assembly name format"};
    DNVersion const none{-1, -1, -1, -1};
    ParseCase const cases[] = {
        {kFull, ok, "Foo", "1.2.3.4", {1, 2, 3, 4}, "en-US", "b77a5c561934e089", kFull},
        {"foo,version=1.0,CULTURE=neutral", ok, "foo", "1.0", {1, 0, -1, -1}, "neutral", "null",
         "foo,version=1.0,CULTURE=neutral"},
        {"Foo, Version=1.0.0.0, Retargetable=Yes", ok, "Foo", "1.0.0.0", {1, 0, 0, 0}, "neutral", "null",
         "Foo, Version=1.0.0.0, Retargetable=Yes"},
        Refused("Foo, Bar", invalid),
        Refused(",Foo", invalid),  // the name is the first segment only
        Refused(", Version=1.0", one),
        Refused("", one),
        Refused("Version=1.0", one),
        Refused("   ", one),
        {"  Foo  ,  Version  =  1.0  ", ok, "Foo", "1.0", {1, 0, -1, -1}, "neutral", "null",
         "Foo  ,  Version  =  1.0"},
        {"\b\t\n\f\rFoo\v, Culture=\rde-DE\f", ok, "Foo\v", nullptr, none, "de-DE", "null",
         "Foo\v, Culture=\rde-DE"},
        {"Foo, Culture=", ok, "Foo", nullptr, none, "neutral", "null", "Foo, Culture="},
        {"Foo, PublicKeyToken=null", ok, "Foo", nullptr, none, "neutral", "null", "Foo, PublicKeyToken=null"},
        {"Foo, Version=1.0, Version=2.5,", ok, "Foo", "2.5", {2, 5, -1, -1}, "neutral", "null",
         "Foo, Version=1.0, Version=2.5,"},
        {"Foo, =x, Version=abc", ok, "Foo", "abc", none, "neutral", "null", "Foo, =x, Version=abc"},
        {"Foo, Version=7. -2.+3", ok, "Foo", "7. -2.+3", {7, -2, 3, -1}, "neutral", "null", "Foo, Version=7. -2.+3"},
        {"Foo, Version=99999999999.1", ok, "Foo", "99999999999.1", {INT32_MAX, 1, -1, -1}, "neutral", "null",
         "Foo, Version=99999999999.1"},
    };
    for (ParseCase const& c : cases) {
        SCOPED_TRACE(c.text);
        OwnedAssemblyName parsed = ExpectMade<DNAssemblyName>(
            c.outcome, [&](DNAssemblyName** out) { return ParseDNAssemblyName(c.text, out); });
        if (!parsed)
            continue;
        EXPECT_STREQ(parsed->GetName(), c.name);
        EXPECT_STREQ(parsed->GetVersionText(), c.versionText);
        EXPECT_EQ(parsed->GetVersion(), c.version);
        EXPECT_STREQ(parsed->GetCulture(), c.culture);
        EXPECT_STREQ(parsed->GetPublicKeyToken(), c.token);
        EXPECT_EQ(parsed->HasPublicKeyToken(), std::string(c.token) != "null");
        EXPECT_STREQ(parsed->GetFullName(), c.fullName);
    }
}

TEST_F(DotNetTest, AssemblyNameArgumentsAreChecked) {
    DNAssemblyName* parsed = nullptr;
    EXPECT_EQ(ParseDNAssemblyName(nullptr, &parsed), mgArgErr);
    EXPECT_EQ(ParseDNAssemblyName("Foo", nullptr), mgArgErr);
    EXPECT_EQ(parsed, nullptr);
}

// Keys and values are read into 256-byte buffers: longer ones are refused,
// whatever white space surrounds them.
TEST_F(DotNetTest, KeysAndValuesAbove255BytesAreRefused) {
    for (std::size_t n : {256u, 257u, 1000u, 10000u}) {
        SCOPED_TRACE(n);
        std::string const longText(n, 'x');
        for (std::string const& text : {"Foo, Version=" + longText, "Foo, Culture=" + longText,
                                        "Foo, " + longText + "=1", "Foo, Retargetable=" + longText}) {
            DNAssemblyName* parsed = nullptr;
            EXPECT_EQ(ParseDNAssemblyName(text.c_str(), &parsed), mgArgErr);
            EXPECT_EQ(parsed, nullptr);
        }
    }
    std::string const longest(255, 'c');
    OwnedAssemblyName name = Assembly(("Foo, Culture=   " + longest + "   , PublicKeyToken=" + longest).c_str());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name->GetCulture()), longest);
    EXPECT_EQ(std::string(name->GetPublicKeyToken()), longest);
    std::string const longName(10000, 'N');
    EXPECT_EQ(std::string(Assembly((longName + ", Version=1.0").c_str())->GetName()), longName);
}

TEST_F(DotNetTest, ParsingWithoutMemoryRaisesOutOfMemory) {
    MemInjectAllocFailures(1);
    ExpectMade<DNAssemblyName>({mFullErr, true, "Out of Memory"},
                               [](DNAssemblyName** out) { return ParseDNAssemblyName("Foo", out); });
}

TEST_F(DotNetTest, BuildingComposesTheCanonicalFullName) {
    struct Case {
        char const* version;
        char const* culture;
        char const* token;
        char const* fullName;
    } const cases[] = {
        {"1.0", nullptr, nullptr, "Foo, Version=1.0, Culture=neutral, PublicKeyToken=null"},
        {nullptr, nullptr, nullptr, "Foo, Culture=neutral, PublicKeyToken=null"},
        {"", "", "", "Foo, Culture=neutral, PublicKeyToken=null"},
        {"1.2.3.4", "de-DE", "0123456789abcdef", "Foo, Version=1.2.3.4, Culture=de-DE, PublicKeyToken=0123456789abcdef"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fullName);
        DNAssemblyName* made = nullptr;
        ASSERT_EQ(CreateDNAssemblyName("Foo", c.version, c.culture, c.token, &made), mgNoErr);
        OwnedAssemblyName held(made);
        EXPECT_STREQ(made->GetFullName(), c.fullName);
        // The composed text reads back as the same name.
        OwnedAssemblyName reread = Assembly(made->GetFullName());
        EXPECT_EQ(made->Compare(reread.get()), 0);
        EXPECT_EQ(made->Matches(reread.get(), 1), 1);
    }
    DNAssemblyName* made = nullptr;
    EXPECT_EQ(CreateDNAssemblyName(nullptr, "1.0", nullptr, nullptr, &made), mgArgErr);
    EXPECT_EQ(CreateDNAssemblyName("", "1.0", nullptr, nullptr, &made), mgArgErr);
    EXPECT_EQ(CreateDNAssemblyName("Foo", "1.0", nullptr, nullptr, nullptr), mgArgErr);
    MemInjectAllocFailures(1);
    EXPECT_EQ(CreateDNAssemblyName("Foo", "1.0", nullptr, nullptr, &made), mFullErr);
    EXPECT_EQ(made, nullptr);
}

TEST_F(DotNetTest, SettersStoreCopiesAndClearOnEmpty) {
    OwnedAssemblyName name = Assembly(kFull);
    EXPECT_EQ(name->SetName(""), mgArgErr);
    EXPECT_EQ(name->SetName(nullptr), mgArgErr);
    EXPECT_STREQ(name->GetName(), "Foo");
    EXPECT_EQ(name->SetName("Bar"), mgNoErr);
    EXPECT_STREQ(name->GetName(), "Bar");
    EXPECT_EQ(name->SetVersion(""), mgNoErr);
    EXPECT_EQ(name->GetVersionText(), nullptr);
    EXPECT_EQ(name->GetVersion(), (DNVersion{-1, -1, -1, -1}));
    EXPECT_EQ(name->SetCulture(nullptr), mgNoErr);
    EXPECT_TRUE(name->IsCultureNeutral());
    EXPECT_EQ(name->SetPublicKeyToken(""), mgNoErr);
    EXPECT_FALSE(name->HasPublicKeyToken());
    EXPECT_EQ(name->SetCulture("NEUTRAL"), mgNoErr);
    EXPECT_TRUE(name->IsCultureNeutral());
    EXPECT_EQ(name->SetPublicKeyToken("NULL"), mgNoErr);
    EXPECT_FALSE(name->HasPublicKeyToken());
}

TEST_F(DotNetTest, ACopyWritesTheEffectiveCultureAndToken) {
    OwnedAssemblyName source = Assembly("Foo, Version=1.0");
    OwnedAssemblyName copy(CloneDNAssemblyName(source.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetFullName(), "Foo, Version=1.0");
    EXPECT_STREQ(copy->GetVersionText(), "1.0");
    EXPECT_EQ(copy->GetVersion(), source->GetVersion());
    EXPECT_STREQ(copy->GetCulture(), "neutral");
    EXPECT_STREQ(copy->GetPublicKeyToken(), "null");
    EXPECT_EQ(copy->Compare(source.get()), 0);
    EXPECT_EQ(copy->Matches(source.get(), 1), 1);
    EXPECT_EQ(CloneDNAssemblyName(nullptr), nullptr);
    MemInjectAllocFailures(1);
    EXPECT_EQ(CloneDNAssemblyName(source.get()), nullptr);
}

TEST_F(DotNetTest, AssemblyNameMatches) {
    struct Case {
        char const* a;
        char const* b;
        int32_t strict;
        int32_t loose;
    } const cases[] = {
        {"Foo, Version=1.0.0.0, PublicKeyToken=abc", "Foo, Version=1.0.0.00, PublicKeyToken=abc", 0, 1},
        {"Foo, Version=1.0.0.0, PublicKeyToken=abc", "foo, version=1.0.0.0, publickeytoken=ABC", 1, 1},
        {"Foo, Version=1.0", "Foo, Version=2.0", 1, 1},  // no token: the name alone
        {"Foo", "Bar", 0, 0},
        {"Foo, PublicKeyToken=abc", "Foo, PublicKeyToken=abd", 0, 0},
        {"Foo, PublicKeyToken=abc", "Foo", 0, 0},
        {"Foo, PublicKeyToken=abc", "Foo, Version=1.0, PublicKeyToken=abc", 0, 1},  // one version missing
        {"Foo, PublicKeyToken=abc", "Foo, PublicKeyToken=abc", 1, 1},               // both missing
        {"Foo, Version=1.0, Culture=NEUTRAL, PublicKeyToken=abc", "Foo, Version=1.0, PublicKeyToken=abc", 1, 1},
        {"Foo, Version=1.0, Culture=en-US, PublicKeyToken=abc", "Foo, Version=1.0, PublicKeyToken=abc", 0, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        OwnedAssemblyName a = Assembly(c.a);
        OwnedAssemblyName b = Assembly(c.b);
        EXPECT_EQ(a->Matches(b.get(), 1), c.strict);
        EXPECT_EQ(b->Matches(a.get(), 1), c.strict);
        EXPECT_EQ(a->Matches(b.get(), 0), c.loose);
    }
    EXPECT_EQ(Assembly("Foo")->Matches(nullptr, 0), 0);
}

TEST_F(DotNetTest, AssemblyNameOrder) {
    ExpectOrders({
        {"Alpha", "Beta", 1},  // names descending
        {"FOO", "foo", 0},
        {"Foo, PublicKeyToken=abc", "Foo", 1},  // a strong name after
        {"Foo, PublicKeyToken=abc", "Foo, PublicKeyToken=ABD", -1},  // tokens ascending
        {"Foo, PublicKeyToken=NULL", "Foo", 0},
        {"Foo, Version=1.0", "Foo, Version=2.0", -1},  // versions ascending
        {"Foo, Version=1.0", "Foo, Version=1.0.0", -1},  // a missing part first
        {"Foo, Version=1.0.0.0", "Foo, Version=1.0.0.00", 0},
        {"Foo, Version=3", "Foo, Version=2.9", 1},
        {"Foo, Culture=de-DE", "Foo, Culture=en-US", 1},  // cultures descending
        {"Foo", "Foo, Culture=en-US", -1},  // "neutral" is the greater text
        {"Foo", "Foo, Culture=Neutral", 0},
        {kFull, kFull, 0},
    }, Assembly);
    EXPECT_EQ(Assembly("Foo")->Compare(nullptr), -1);
}

}  // namespace ZB_FILE_LOCAL
