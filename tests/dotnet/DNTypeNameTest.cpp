// Parsing, building and comparing .NET type names, and their text helpers.
#include "dotnet/DNTypeName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dotnet/DNText.h"
#include "dotnet/support/DNTestSupport.h"

namespace ZB_FILE_LOCAL {

// Commas occur inside the brackets as well as after them, so the parser has to split at the comma
// behind "]]" and leave the bracketed argument in the type name.
constexpr char kGenericList[] =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=2.0.0.0]], mscorlib, Version=2.0.0.0";

struct TypeCase {
    std::string text;
    Outcome outcome;
    char const* typeName;
    // Null when the type text has no dot, empty when the dot comes first as in ".Foo";
    // EXPECT_STREQ tells the two apart.
    char const* nameSpace;
    char const* name;
    char const* assembly;
};

// Leaves the four expected texts null, which holds because the parser test skips a refused row
// before reading them.
TypeCase Refused(std::string text, Outcome outcome) {
    TypeCase c{};
    c.text = std::move(text);
    c.outcome = outcome;
    return c;
}

TEST_F(DotNetTest, TypeNameParser) {
    Outcome const ok;
    // A plain error return. Rows with raised set expect a ZBExcept instead, whose text is compared
    // as well.
    Outcome const one{mgArgErr, false, ""};
    std::string const longest = "N." + std::string(243, 'T') + ", mscorlib";  // 255 characters
    std::string const longestType = longest.substr(0, 245);
    std::string const longestName = longest.substr(2, 243);
    // Rows keep bare pointers into longestType and longestName, so both must outlive the loop. In
    // "A.B`1[C.D], x" the namespace ends at the dot before B, not at the one in the brackets. The
    // name there loses its "`1", while "List`2" without a dot keeps its suffix.
    TypeCase const cases[] = {
        {kGenericList, ok, "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=2.0.0.0]]",
         "System.Collections.Generic", "List", "mscorlib, Version=2.0.0.0"},
        Refused("System.String", one),
        Refused("System.String,", one),
        Refused("", one),
        {longest, ok, longestType.c_str(), "N", longestName.c_str(), "mscorlib"},
        Refused(longest + "x", one),
        {" \tSystem.String , mscorlib \r", ok, "System.String", "System", "String", "mscorlib"},
        {"String, mscorlib", ok, "String", nullptr, "String", "mscorlib"},
        {"List`2, mscorlib", ok, "List`2", nullptr, "List`2", "mscorlib"},
        {"A.B`1[C.D], x", ok, "A.B`1[C.D]", "A", "B", "x"},
        {"Foo.Bar&, x", ok, "Foo.Bar&", "Foo", "Bar&", "x"},
        {".Foo, x", ok, ".Foo", "", "Foo", "x"},
        Refused(", mscorlib", {mgArgErr, true, "Error parsing Type name"}),
        Refused("System.String, , Version=1.0", {mgArgErr, true, "Error parsing FQN Type name"}),
        Refused("System.String, Foo, Bar", {mgArgErr, true, "Invalid Assembly name format"}),
    };
    for (TypeCase const& c : cases) {
        SCOPED_TRACE(c.text);
        // DNTypeName is spelled out because a lambda gives the template nothing to deduce T from.
        // ExpectMade also checks that a refused parse leaves the output pointer null.
        OwnedTypeName parsed =
            ExpectMade<DNTypeName>(c.outcome, [&](DNTypeName** out) { return ParseDNTypeName(c.text.c_str(), out); });
        if (!parsed)
            continue;
        EXPECT_STREQ(parsed->GetTypeName(), c.typeName);
        EXPECT_STREQ(parsed->GetNamespace(), c.nameSpace);
        EXPECT_STREQ(parsed->GetName(), c.name);
        EXPECT_STREQ(parsed->GetAssembly()->GetFullName(), c.assembly);
        // Both sides become std::string so that contents are compared, not addresses. The full
        // name is the whole trimmed input, version and bracketed argument included.
        EXPECT_EQ(std::string(parsed->GetFullName()), std::string(TrimmedDNText(c.text)));
    }
    DNTypeName* parsed = nullptr;
    // These calls run outside Attempt, so a null argument has to give an error code; a ZBExcept
    // would escape and fail the test.
    EXPECT_EQ(ParseDNTypeName(nullptr, &parsed), mgArgErr);
    EXPECT_EQ(ParseDNTypeName("A, b", nullptr), mgArgErr);
}

TEST_F(DotNetTest, BuildingATypeNameKeepsTheTypeTextAsGiven) {
    DNTypeName* made = nullptr;
    // The leading blank survives here and reaches the namespace, whereas ParseDNTypeName drops
    // blanks around the type text.
    ASSERT_EQ(CreateDNTypeName(" System.Int32", "mscorlib, Version=2.0.0.0", &made), mgNoErr);
    OwnedTypeName held(made);
    EXPECT_STREQ(made->GetTypeName(), " System.Int32");
    EXPECT_STREQ(made->GetNamespace(), " System");
    EXPECT_STREQ(made->GetFullName(), " System.Int32, mscorlib, Version=2.0.0.0");
    EXPECT_STREQ(made->GetAssembly()->GetVersionText(), "2.0.0.0");

    DNAssemblyName* assembly = nullptr;
    ASSERT_EQ(CreateDNAssemblyName("mscorlib", "2.0.0.0", nullptr, nullptr, &assembly), mgNoErr);
    // The test goes on owning this name after passing it on, and uses it again in the last check
    // below.
    OwnedAssemblyName heldAssembly(assembly);
    DNTypeName* withAssembly = nullptr;
    ASSERT_EQ(CreateDNTypeNameWithAssembly("System.Int32", assembly, &withAssembly), mgNoErr);
    OwnedTypeName heldWith(withAssembly);
    // The type text is joined to the assembly's full name, in which the two null arguments appear
    // as "neutral" and "null".
    EXPECT_STREQ(withAssembly->GetFullName(),
                 "System.Int32, mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_NE(withAssembly->GetAssembly(), assembly);  // a copy

    // Type text, ", " and assembly text stay below 256 characters.
    std::string const type(250, 'T');
    // 250 + 2 + 3 gives 255 characters, the longest accepted; "abcd" makes it 256 and is refused.
    EXPECT_EQ(CreateDNTypeName(type.c_str(), "abc", &made), mgNoErr);
    // The first name still belongs to held, so made could be reused; this second one has no holder
    // and is deleted by hand.
    delete made;
    EXPECT_EQ(CreateDNTypeName(type.c_str(), "abcd", &made), mgArgErr);
    // An empty type text returns the code here, while the parser raises an exception for ",
    // mscorlib".
    EXPECT_EQ(CreateDNTypeName("", "abc", &made), mgArgErr);
    EXPECT_EQ(CreateDNTypeName("T", "", &made), mgArgErr);
    EXPECT_EQ(CreateDNTypeName("T", ", Version=1", &made), mgArgErr);
    EXPECT_EQ(CreateDNTypeNameWithAssembly("T", nullptr, &made), mgArgErr);
    // The assembly's full name has 63 characters, so 200 + 2 + 63 = 265 exceeds the limit although
    // the type text alone would fit.
    EXPECT_EQ(CreateDNTypeNameWithAssembly(std::string(200, 'T').c_str(), assembly, &made), mgArgErr);
}

TEST_F(DotNetTest, CopiesAndByRefNames) {
    OwnedTypeName source = TypeName(kGenericList);
    OwnedTypeName copy(CloneDNTypeName(source.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetFullName(), source->GetFullName());
    EXPECT_STREQ(copy->GetNamespace(), source->GetNamespace());
    EXPECT_STREQ(copy->GetName(), source->GetName());
    EXPECT_EQ(copy->Compare(source.get()), 0);
    EXPECT_EQ(copy->Matches(source.get(), 1), 1);

    OwnedTypeName plain = TypeName("System.Int32, mscorlib");
    OwnedTypeName byRef(MakeByRefDNTypeName(plain.get()));
    ASSERT_NE(byRef, nullptr);
    // The "&" goes behind the type text and before the assembly, so it becomes part of the short
    // name too, just as when "Foo.Bar&" is parsed.
    EXPECT_STREQ(byRef->GetTypeName(), "System.Int32&");
    EXPECT_STREQ(byRef->GetName(), "Int32&");
    EXPECT_STREQ(byRef->GetFullName(), "System.Int32&, mscorlib");
    EXPECT_EQ(byRef->GetAssembly()->Matches(plain->GetAssembly(), 1), 1);
    EXPECT_EQ(CloneDNTypeName(nullptr), nullptr);
    EXPECT_EQ(MakeByRefDNTypeName(nullptr), nullptr);
}

TEST_F(DotNetTest, TypeNamesMatchByteForByte) {
    OwnedTypeName a = TypeName("System.String, mscorlib, Version=2.0.0.0, PublicKeyToken=abc");
    OwnedTypeName b = TypeName("System.String, MSCORLIB, Version=2.0.0.0, PublicKeyToken=ABC");
    OwnedTypeName c = TypeName("System.string, mscorlib, Version=2.0.0.0, PublicKeyToken=abc");
    OwnedTypeName d = TypeName("System.String, mscorlib, Version=2.0.0.1, PublicKeyToken=abc");
    // The assembly's name and key token match regardless of case, even with the flag at 1.
    EXPECT_EQ(a->Matches(b.get(), 1), 1);
    // The type text is case-sensitive, and a flag of 0 does not relax that; it only lets the
    // differing versions of a and d match.
    EXPECT_EQ(a->Matches(c.get(), 0), 0);
    EXPECT_EQ(a->Matches(d.get(), 1), 0);
    EXPECT_EQ(a->Matches(d.get(), 0), 1);
    EXPECT_EQ(a->Matches(nullptr, 0), 0);
}

TEST_F(DotNetTest, TypeNameOrder) {
    // ExpectOrders also compares each pair the other way round and expects the opposite sign. In
    // the Alpha and Beta row the type texts alone would give -1, since A.Y sorts before A.X, so
    // the 1 can only come from the assembly.
    ExpectOrders({
        {"A.X, Foo", "A.Y, Foo", 1},  // type texts descending
        {"A.X, Foo", "A.x, Foo", 1},
        {"A.X, Foo", "A.X, foo", 0},
        {"A.Y, Alpha", "A.X, Beta", 1},  // the assembly decides first
        {"A.X, Foo, Version=2.0", "A.Y, Foo, Version=1.0", 1},
    }, TypeName);
    EXPECT_EQ(TypeName("A, b")->Compare(nullptr), -1);
}

TEST(DNTextTest, TrimWhitespace) {
    // Blanks, \b, \t, \n, \f and \r go from both ends; \v is not in the set and stays, as does a
    // blank between characters.
    struct Case {
        char const* text;
        char const* trimmed;
    } const cases[] = {
        {" \b\t\n\f\rA B\r\n", "A B"}, {"\vA\v", "\vA\v"}, {"   ", ""}, {"", ""}, {"A", "A"}, {"\t A", "A"},
    };
    for (Case const& c : cases) {
        // Trimming happens in place, so the literal is copied into a writable buffer first.
        std::string buffer = c.text;
        TrimWhitespace(reinterpret_cast<unsigned char*>(buffer.data()));
        // The string object still has its old size after the trim, so the check reads through
        // c_str up to the new terminator.
        EXPECT_STREQ(buffer.c_str(), c.trimmed) << c.text;
    }
    TrimWhitespace(nullptr);
}

TEST(DNTextTest, JoinQualifiedName) {
    // The size includes the terminator: "System.String" has 13 characters, so 14 is enough and 13
    // is refused. A null or empty namespace adds no dot.
    struct Case {
        char const* nameSpace;
        char const* name;
        int32_t size;
        MgErr result;
        char const* text;
    } const cases[] = {
        {"System", "String", 64, mgNoErr, "System.String"},
        {"", "String", 64, mgNoErr, "String"},
        {nullptr, "String", 64, mgNoErr, "String"},
        {"System", "String", 14, mgNoErr, "System.String"},
        {"System", "String", 13, mgArgErr, ""},
        {nullptr, "String", 6, mgArgErr, ""},
        {"System", nullptr, 64, mgArgErr, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[80];
        // The filler shows two things: a refusal must itself write the empty string, and a byte
        // written beyond the size would no longer be 'x'.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(JoinQualifiedName(c.nameSpace, c.name, buffer, c.size), c.result);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.size], 'x');  // nothing past the size given
    }
    EXPECT_EQ(JoinQualifiedName("A", "B", nullptr, 8), mgArgErr);
    char one[1] = {'x'};
    // With a size of 0 there is no room even for a terminator, so the byte has to stay as it was.
    EXPECT_EQ(JoinQualifiedName(nullptr, "B", one, 0), mgArgErr);
    EXPECT_EQ(one[0], 'x');
}

}  // namespace ZB_FILE_LOCAL
