// .NET identities: the flat form with its two Pascal strings, both saved
// layouts, the names the .NET layer refuses, and equality, hashing, sorting
// and comparison of the type-name records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNTypeName.h"
#include "typedesc/refnum/TDDotNetRIDo.h"
#include "typedesc/support/ForeignObjectTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr uint32_t kPascalSavedVersion = 0x08104008;
constexpr char kCoreAssembly[] = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

TDDotNetRIDoImp const* DotNet(TDOMIdImpPtr const& id) {
    return dynamic_cast<TDDotNetRIDoImp const*>(id.get());
}

// A private identity of the names.
TDOMIdImpPtr Named(char const* assembly, char const* typeName) {
    bool refused = false;
    return TDOMIdImpPtr(new TDDotNetRIDoImp(assembly, typeName, &refused));
}

std::string Qualified(TDOMIdImpPtr const& id) {
    return DotNet(id)->GetTypeInfo()->GetFullName();
}

using TDDotNetRIDoTest = ForeignObjectTest;

TEST_F(TDDotNetRIDoTest, WithoutTypeInformation) {
    TDRDotNetRIDo const id;
    ASSERT_TRUE(id.HasRIDo());
    EXPECT_FALSE(id.HasTypeInfo());
    EXPECT_EQ(id.GetAssemblyInfo(), nullptr);
    EXPECT_EQ(TDRDotNetRIDo().GetTDOMIdImpPtr(), id.GetTDOMIdImpPtr());
    EXPECT_EQ(FlatOfRIDo(id, 0), Bytes({0x00, 0x18, 0x01, 0x00}));
    int32_t claimed = 0;
    EXPECT_EQ(SavedRIDoParts(id, kFlatTDCurrentVersion, &claimed), Bytes({0x00, 0x18, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(claimed, 6);
    EXPECT_EQ(SavedRIDoParts(id, kPascalSavedVersion, &claimed), Bytes({0x00, 0x18, 0x00, 0x00}));
    EXPECT_EQ(claimed, 4);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetHashValue(), 576u);
    EXPECT_NE(TDWDotNetRIDo().GetTDOMIdImpPtr(), id.GetTDOMIdImpPtr());
}

TEST_F(TDDotNetRIDoTest, FormsWithTypeInformation) {
    TDOMIdImpPtr const id = Named("abcde", "Type")->CheckIn();
    ASSERT_TRUE(DotNet(id)->HasTypeInfo());
    EXPECT_EQ(Qualified(id), "Type, abcde");
    Bytes const flat = FlatOfRIDo(TDROMId(id), 0);
    EXPECT_EQ(flat, Bytes({0x00, 0x18, 0x01, 0x03, 5, 'a', 'b', 'c', 'd', 'e', 4, 'T', 'y', 'p', 'e', 0}));
    EXPECT_EQ(TDROMId(id).GetFlatTDSize(0), 16);
    EXPECT_EQ(TDROMIdConst(flat.data(), flat.data() + flat.size(), nullptr, 0).GetTDOMIdImpPtr(), id);

    int32_t claimed = 0;
    Bytes const saved = SavedRIDoParts(TDROMId(id), kFlatTDCurrentVersion, &claimed);
    EXPECT_EQ(saved, Cat({{0x00, 0x18}, U32(1), U32(11), Bytes({'T', 'y', 'p', 'e', ',', ' ', 'a', 'b', 'c', 'd', 'e'})}));
    EXPECT_EQ(claimed, static_cast<int32_t>(saved.size()));
    EXPECT_EQ(FromSavedRIDo(saved)->CheckIn(), id);

    Bytes const old = SavedRIDoParts(TDROMId(id), kPascalSavedVersion, &claimed);
    EXPECT_EQ(old, Bytes({0x00, 0x18, 0x01, 0x03, 5, 'a', 'b', 'c', 'd', 'e', 4, 'T', 'y', 'p', 'e', 0}));
    EXPECT_EQ(claimed, static_cast<int32_t>(old.size()));
    EXPECT_EQ(FromSavedRIDo(old, kPascalSavedVersion)->CheckIn(), id);
}

TEST_F(TDDotNetRIDoTest, FlatIdentitiesWithoutBothNames) {
    struct Case {
        char const* what;
        Bytes flat;
        bool builds;
    } const cases[] = {
        {"the type name alone", {0x00, 0x18, 0x01, 0x02, 4, 'T', 'y', 'p', 'e', 0}, true},
        {"the assembly name alone", {0x00, 0x18, 0x01, 0x01, 1, 'a'}, true},
        {"names without the marker", {0x00, 0x18, 0x00, 0x03, 1, 'a', 1, 'T'}, false},
        {"a name past the end", {0x00, 0x18, 0x01, 0x03, 9, 'a'}, false},
        {"no flags", {0x00, 0x18, 0x01}, false},
    };
    for (Case const& c : cases) {
        TDOMIdImpPtr const id = FromFlatRIDo(c.flat);
        EXPECT_EQ(static_cast<bool>(id), c.builds) << c.what;
        if (id) {
            EXPECT_FALSE(DotNet(id)->HasTypeInfo()) << c.what;
        }
    }
}

TEST_F(TDDotNetRIDoTest, SavedRecordsWithoutUsableNames) {
    // Present with an empty name.
    EXPECT_EQ(ConstructResult(24, U32(1)), 42);
    EXPECT_EQ(ConstructResult(24, Cat({U32(1), U32(0)})), 42);
    EXPECT_FALSE(FromSavedRIDo(Cat({{0x00, 0x18}, U32(1), U32(0)})));
    // Not present: whatever follows is not read.
    EXPECT_EQ(ConstructResult(24, U32(0)), mgNoErr);
    // The old layout with the type name alone, and with no names.
    EXPECT_EQ(ConstructResult(24, {0x01, 0x02, 4, 'T', 'y', 'p', 'e', 0}, kPascalSavedVersion), mgArgErr);
    EXPECT_EQ(ConstructResult(24, {0x01, 0x01, 1, 'a'}, kPascalSavedVersion), mgArgErr);
    EXPECT_EQ(ConstructResult(24, {0x00, 0x00}, kPascalSavedVersion), mgNoErr);
}

TEST_F(TDDotNetRIDoTest, MalformedAssemblyNamesGiveNoIdentity) {
    // A later segment that is no "key=value" pair.
    Bytes const flat = {0x00, 0x18, 0x01, 0x03, 3, 'a', ',', 'b', 1, 'T'};
    EXPECT_NO_THROW(EXPECT_FALSE(FromFlatRIDo(flat)));
    EXPECT_NO_THROW(EXPECT_FALSE(FromSavedRIDo(Cat({{0x00, 0x18}, U32(1), U32(6), Bytes({'T', ',', 'a', ',', 'b', 'c'})}))));
    EXPECT_NO_THROW(EXPECT_FALSE(FromSavedRIDo({0x00, 0x18, 0x01, 0x03, 3, 'a', ',', 'b', 1, 'T'}, kPascalSavedVersion)));
    bool refused = false;
    TDDotNetRIDoImp const id("a,b", "T", &refused);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(id.HasTypeInfo());
    // A name too long for the forms makes no record.
    std::string const longType(250, 'T');
    EXPECT_FALSE(DotNet(Named("abcd", longType.c_str()))->HasTypeInfo());
    EXPECT_TRUE(DotNet(Named("abc", longType.c_str()))->HasTypeInfo());
}

// The saved form holds the assembly-qualified name, which must give the
// type name back: a record it would not carry is not made.
TEST_F(TDDotNetRIDoTest, TypeNamesTheSavedFormCannotCarry) {
    for (char const* type : {"a,b", " T", "T "})
        EXPECT_FALSE(DotNet(Named("abc", type))->HasTypeInfo()) << type;
    TDOMIdImpPtr const flat = FromFlatRIDo({0x00, 0x18, 0x01, 0x03, 3, 'a', 'b', 'c', 3, 'a', ',', 'b'});
    ASSERT_NE(DotNet(flat), nullptr);
    EXPECT_FALSE(DotNet(flat)->HasTypeInfo());
    char const generic[] = "System.Collections.Generic.List`1[[System.Int32, mscorlib]]";
    TDOMIdImpPtr const list = Named("mscorlib", generic)->CheckIn();
    ASSERT_TRUE(DotNet(list)->HasTypeInfo());
    EXPECT_EQ(FromSavedRIDo(SavedRIDoParts(TDROMId(list)))->CheckIn(), list);
}

TEST_F(TDDotNetRIDoTest, EqualitySortingAndComparison) {
    TDOMIdImpPtr const object = Named(kCoreAssembly, "System.Object")->CheckIn();
    TDOMIdImpPtr const string = Named(kCoreAssembly, "System.String")->CheckIn();
    EXPECT_FALSE(object->IsSameAs(*string));
    EXPECT_EQ(object->RIDoCmpCore(string.get(), 3), 0x10);
    EXPECT_EQ(object->RIDoCmpCore(string.get(), 1), 0x40);
    EXPECT_EQ(object->RIDoCmpCore(object.get(), 1), 0);
    EXPECT_EQ(object->CompareForSorting(string.get()), 1);
    EXPECT_EQ(string->CompareForSorting(object.get()), -1);
    TDRDotNetRIDo const none;
    EXPECT_EQ(none.GetTDOMIdImpPtr()->CompareForSorting(object.get()), -1);
    EXPECT_FALSE(none.GetTDOMIdImpPtr()->IsSameAs(*object));
    // The same class named with the assembly's name in another case is the
    // same identity: one interned object, one hash.
    TDOMIdImpPtr const lower =
        Named("MSCORLIB, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089", "System.Object");
    EXPECT_TRUE(lower->IsSameAs(*object));
    EXPECT_EQ(lower->GetHashValue(), object->GetHashValue());
    EXPECT_EQ(lower->CheckIn(), object);
}

TEST_F(TDDotNetRIDoTest, CopiesOwnTheirRecords) {
    TDOMIdImpPtr const id = Named("abc", "T")->CheckIn();
    TDWDotNetRIDo const w{TDRDotNetRIDo(id)};
    ASSERT_TRUE(w.HasTypeInfo());
    EXPECT_NE(w.GetAssemblyInfo(), DotNet(id)->GetTypeInfo());
    EXPECT_EQ(std::string(w.GetAssemblyInfo()->GetFullName()), "T, abc");
    EXPECT_EQ(std::string(w.GetAssemblyName()->GetFullName()), "abc");
    // Setting the record: 1 when the flag and the record disagree.
    EXPECT_EQ(w.SetTypeInfo(0, DotNet(id)->GetTypeInfo()), mgArgErr);
    EXPECT_EQ(w.SetTypeInfo(1, nullptr), mgArgErr);
    EXPECT_EQ(w.SetTypeInfo(0, nullptr), mgNoErr);
    EXPECT_FALSE(w.HasTypeInfo());
    EXPECT_EQ(w.SetTypeInfo(1, DotNet(id)->GetTypeInfo()), mgNoErr);
    EXPECT_EQ(TDRDotNetRIDo(w).GetTDOMIdImpPtr(), id);
    // From an assembly name and a type name: 1 when exactly one is missing.
    DNAssemblyName* parsed = nullptr;
    ASSERT_EQ(ParseDNAssemblyName("other", &parsed), mgNoErr);
    std::unique_ptr<DNAssemblyName> const assembly(parsed);
    EXPECT_EQ(w.SetTypeInfo(assembly.get(), ""), mgArgErr);
    EXPECT_EQ(w.SetTypeInfo(nullptr, "T"), mgArgErr);
    EXPECT_EQ(std::string(w.GetAssemblyInfo()->GetFullName()), "T, abc");
    EXPECT_EQ(w.SetTypeInfo(assembly.get(), "U"), mgNoErr);
    EXPECT_EQ(std::string(w.GetAssemblyInfo()->GetFullName()), "U, other");
    EXPECT_EQ(w.SetTypeInfo(nullptr, nullptr), mgNoErr);
    EXPECT_FALSE(w.HasTypeInfo());
    TDWDotNetRIDo const null(TDOMIdImpPtr{});
    EXPECT_EQ(null.SetTypeInfo(nullptr, nullptr), bogusError);
    EXPECT_FALSE(null.HasTypeInfo());
}

TEST_F(TDDotNetRIDoTest, WithoutTheDotNetLayerNoRecordIsMade) {
    GetTDServices().dotNetNames = nullptr;
    EXPECT_FALSE(DotNet(Named("abc", "T"))->HasTypeInfo());
    EXPECT_FALSE(DotNet(FromFlatRIDo({0x00, 0x18, 0x01, 0x03, 1, 'a', 1, 'T'}))->HasTypeInfo());
}

}  // namespace ZB_FILE_LOCAL
