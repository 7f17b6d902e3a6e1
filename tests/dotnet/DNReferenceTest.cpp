// .NET assembly and type references: built from class information they count
// as loaded; whatever would load or bind raises 53.
#include "dotnet/DNTypeRef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dotnet/DNAssemblyRef.h"
#include "dotnet/support/DNTestSupport.h"
#include "manager/text/StringLStr.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

using OwnedAssemblyRef = std::unique_ptr<DNAssemblyRef>;
using OwnedTypeRef = std::unique_ptr<DNTypeRef>;

constexpr char kMscorlib[] = "mscorlib, Version=2.0.0.0, PublicKeyToken=b77a5c561934e089";

// A record of two names followed by room for the pairs.
struct ListRecord {
    int32_t count;
    DNAssemblyPair pairs[3];
};

DNAssemblyListRec const* AsRecord(ListRecord const& r) {
    return reinterpret_cast<DNAssemblyListRec const*>(&r);
}

static_assert(offsetof(ListRecord, pairs) == offsetof(DNAssemblyListRec, pairs));

ZBClassInfo Info(char const* type, ZBClassInfo const* inner = nullptr, int32_t argCount = 0,
                 ZBClassInfo const* const* args = nullptr) {
    return {0, type, kMscorlib, "/c/ni-rt/mscorlib.dll", inner, argCount, args};
}

// A generic type of two arguments, the second a constructed type itself.
class ClassInfoTree {
public:
    ZBClassInfo const* root() const { return &m_root; }
    ZBClassInfo const* innerOfSecond() const { return &m_inner; }

private:
    ZBClassInfo m_first = Info("System.Int32");
    ZBClassInfo m_inner = Info("System.Collections.Generic.KeyValuePair`2");
    ZBClassInfo m_second = Info("System.Nullable`1", &m_inner);
    ZBClassInfo const* m_args[2] = {&m_first, &m_second};
    ZBClassInfo m_root{5, "System.Collections.Generic.Dictionary`2", kMscorlib, nullptr, nullptr, 2, m_args};
};

TEST_F(DotNetTest, AssemblyLists) {
    ListRecord const two{2, {{kMscorlib, "/c/a.dll"}, {"Other", nullptr}}};
    ListRecord const empty{0, {}};
    DNAssemblyList list;
    EXPECT_EQ(list.Init(nullptr), mgArgErr);
    EXPECT_EQ(list.Init(AsRecord(empty)), mgArgErr);
    EXPECT_EQ(list.GetNumberOfAssemblies(), 0);
    EXPECT_EQ(list.GetAssembly(0), nullptr);
    ASSERT_EQ(list.Init(AsRecord(two)), mgNoErr);
    EXPECT_EQ(list.Init(AsRecord(two)), mgArgErr);  // already filled: unchanged
    EXPECT_EQ(list.GetNumberOfAssemblies(), 2);
    struct Case {
        int32_t index;
        char const* name;
        char const* path;
    } const cases[] = {{-1, nullptr, nullptr}, {0, "mscorlib", "/c/a.dll"}, {1, "Other", nullptr}, {2, nullptr, nullptr}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.index);
        DNAssemblyRef const* ref = list.GetAssembly(c.index);
        if (!c.name) {
            EXPECT_EQ(ref, nullptr);
            continue;
        }
        ASSERT_NE(ref, nullptr);
        EXPECT_STREQ(ref->GetName()->GetName(), c.name);
        EXPECT_STREQ(ref->GetPath(), c.path);
        void* assembly = nullptr;
        EXPECT_EQ(ref->GetLoadedAssembly(&assembly), mgNotSupported);
        EXPECT_EQ(assembly, nullptr);
    }
}

TEST_F(DotNetTest, APairWithoutASimpleNameRaisesAndTheListKeepsWhatWasMade) {
    ListRecord const bad{3, {{"First", nullptr}, {", Version=1.0", nullptr}, {"Third", nullptr}}};
    DNAssemblyList list;
    ExpectOutcome(Attempt([&] { return list.Init(AsRecord(bad)); }), {mgArgErr, true, "Error creating assembly name"});
    ASSERT_NE(list.GetAssembly(0), nullptr);
    EXPECT_EQ(list.GetAssembly(1), nullptr);
    EXPECT_EQ(list.GetAssembly(2), nullptr);
}

TEST_F(DotNetTest, AssemblyReferences) {
    DNAssemblyRef* ref = nullptr;
    EXPECT_EQ(ParseDNAssemblyRef(kMscorlib, nullptr, nullptr), mgArgErr);
    ASSERT_EQ(ParseDNAssemblyRef(nullptr, nullptr, &ref), mgNoErr);  // no name and no path
    OwnedAssemblyRef unnamed(ref);
    EXPECT_EQ(unnamed->GetName(), nullptr);
    EXPECT_EQ(unnamed->GetPath(), nullptr);
    EXPECT_EQ(unnamed->GetLoadedAssembly(nullptr), mgArgErr);

    OwnedAssemblyName name = Assembly(kMscorlib);
    EXPECT_EQ(CreateDNAssemblyRef(name.get(), "/c/x.dll", nullptr), mgArgErr);
    ASSERT_EQ(CreateDNAssemblyRef(name.get(), "/c/x.dll", &ref), mgNoErr);
    OwnedAssemblyRef made(ref);
    EXPECT_NE(made->GetName(), name.get());
    EXPECT_EQ(made->GetName()->Compare(name.get()), 0);
    EXPECT_STREQ(made->GetPath(), "/c/x.dll");
    OwnedAssemblyRef copy(CloneDNAssemblyRef(made.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetPath(), "/c/x.dll");
    EXPECT_STREQ(copy->GetName()->GetFullName(), kMscorlib);
    void* assembly = nullptr;
    EXPECT_EQ(copy->GetLoadedAssembly(&assembly), mgNotSupported);
    EXPECT_EQ(CloneDNAssemblyRef(nullptr), nullptr);
}

TEST_F(DotNetTest, AssemblyReferenceFromALongStringAndAPath) {
    LStrHandle text = nullptr;
    ASSERT_EQ(LStrFromPtr(&text, 16, "Foo, Version=1.0"), mgNoErr);
    OwnedPath path(NewPath(0, {"c", "lib", "Foo.dll"}));
    DNAssemblyRef* ref = nullptr;
    ASSERT_EQ(CreateDNAssemblyRefFromLStr(text, path.get(), &ref), mgNoErr);
    OwnedAssemblyRef held(ref);
    EXPECT_STREQ(ref->GetName()->GetFullName(), "Foo, Version=1.0");
    EXPECT_STREQ(ref->GetPath(), "/c/lib/Foo.dll");
    ASSERT_EQ(CreateDNAssemblyRefFromLStr(nullptr, nullptr, &ref), mgNoErr);
    OwnedAssemblyRef bare(ref);
    EXPECT_EQ(bare->GetName(), nullptr);
    EXPECT_EQ(CreateDNAssemblyRefFromLStr(text, nullptr, nullptr), mgArgErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(DotNetTest, AssemblyNamesFromFilesNeedTheRuntime) {
    DNAssemblyName* name = nullptr;
    OwnedPath path(NewPath(0, {"c", "Foo.dll"}));
    EXPECT_EQ(DNAssemblyNameFromFile("/c/Foo.dll", &name), mgNotSupported);
    EXPECT_EQ(DNAssemblyNameFromFile("", &name), mgArgErr);
    EXPECT_EQ(DNAssemblyNameFromFile(nullptr, &name), mgArgErr);
    EXPECT_EQ(DNAssemblyNameFromFile("/c/Foo.dll", nullptr), mgArgErr);
    EXPECT_EQ(DNAssemblyNameFromPath(path.get(), &name), mgNotSupported);
    EXPECT_EQ(DNAssemblyNameFromPath(path.get(), nullptr), mgArgErr);
    EXPECT_EQ(DNAssemblyNameFromPath(nullptr, &name), mgArgErr);
    EXPECT_EQ(name, nullptr);
}

TEST_F(DotNetTest, ATypeReferenceFromClassInformationIsLoadedAndSoIsItsCopy) {
    ClassInfoTree tree;
    DNTypeRef ref(tree.root());
    EXPECT_STREQ(ref.GetTypeName()->GetName(), "Dictionary");
    EXPECT_TRUE(ref.HasFlag(kDNTypeRefFlag1));
    EXPECT_FALSE(ref.HasFlag(kDNTypeRefFlag2));
    EXPECT_TRUE(ref.HasFlag(kDNTypeRefFlag4));
    EXPECT_FALSE(ref.HasFlag(kDNTypeRefFlag8));
    ASSERT_EQ(ref.GetArgCount(), 2);
    EXPECT_EQ(ref.GetArg(2), nullptr);
    DNTypeRef const* second = ref.GetArg(1);
    ASSERT_NE(second->GetInner(), nullptr);
    EXPECT_STREQ(second->GetInner()->GetTypeName()->GetTypeName(), "System.Collections.Generic.KeyValuePair`2");

    DNTypeRef innerAlone(tree.innerOfSecond());
    EXPECT_EQ(ref.RefersTo(&innerAlone), 1);
    EXPECT_EQ(innerAlone.RefersTo(&ref), 0);
    EXPECT_EQ(ref.RefersTo(nullptr), 0);
    EXPECT_EQ(ref.Matches(&innerAlone, 0), 0);
    EXPECT_EQ(second->GetInner()->Matches(&innerAlone, 1), 1);
    EXPECT_EQ(ref.Compare(nullptr), -1);

    OwnedTypeRef copy(CloneDNTypeRef(&ref));
    ASSERT_NE(copy, nullptr);
    void* assembly = nullptr;
    EXPECT_EQ(copy->GetAssemblyRef()->GetLoadedAssembly(&assembly), mgNoErr);
    EXPECT_EQ(copy->GetArg(1)->GetInner()->GetAssemblyRef()->GetLoadedAssembly(&assembly), mgNoErr);
    EXPECT_EQ(assembly, nullptr);
    EXPECT_EQ(copy->RefersTo(&innerAlone), 1);
    EXPECT_EQ(copy->Compare(&ref), 0);
    EXPECT_TRUE(copy->HasFlag(kDNTypeRefFlag4));
    EXPECT_EQ(CloneDNTypeRef(nullptr), nullptr);
}

TEST_F(DotNetTest, BadClassInformationRaises) {
    ZBClassInfo const noAssembly{0, "System.Int32", nullptr, nullptr, nullptr, 0, nullptr};
    ZBClassInfo const badAssembly{0, "System.Int32", "Foo, Bar", nullptr, nullptr, 0, nullptr};
    ZBClassInfo const noType{0, nullptr, kMscorlib, nullptr, nullptr, 0, nullptr};
    ZBClassInfo const nullArgs{0, "G`1", kMscorlib, nullptr, nullptr, 1, nullptr};
    ZBClassInfo const negativeArgs{0, "G`1", kMscorlib, nullptr, nullptr, -1, nullptr};
    struct Case {
        char const* name;
        ZBClassInfo const* info;
        Outcome outcome;
    } const cases[] = {
        {"null", nullptr, {mgArgErr, true, "ZBClassInfo argument is NULL"}},
        {"no assembly name", &noAssembly, {mgArgErr, true, "Error creating Type name"}},
        {"a bad assembly name", &badAssembly, {mgArgErr, true, "Invalid Assembly name format"}},
        {"no type name", &noType, {mgArgErr, true, "Error creating Type name"}},
        {"a null argument record", &nullArgs, {mgArgErr, true, "ZBClassInfo argument is NULL"}},
        {"a negative argument count", &negativeArgs, {mFullErr, true, "Out of Memory"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOutcome(Attempt([&] {
                          DNTypeRef ref(c.info);
                          return mgNoErr;
                      }),
                      c.outcome);
    }
}

TEST_F(DotNetTest, CreatingTypeReferencesLoadsAndSoRaises53) {
    ClassInfoTree tree;
    DNTypeRef loaded(tree.root());
    DNAssemblyRef const* loadedAssembly = loaded.GetAssemblyRef();
    DNAssemblyRef* fresh = nullptr;
    ASSERT_EQ(ParseDNAssemblyRef(kMscorlib, nullptr, &fresh), mgNoErr);
    OwnedAssemblyRef freshHeld(fresh);
    OwnedTypeName name = TypeName("System.String, mscorlib, Version=2.0.0.0");
    Outcome const loading{mgNotSupported, true, "Error loading assembly"};
    struct Case {
        char const* name;
        std::function<MgErr(DNTypeRef**)> create;
        Outcome outcome;
    } const cases[] = {
        {"from a name and an assembly", [&](DNTypeRef** out) { return CreateDNTypeRef(name.get(), fresh, out); },
         loading},
        {"from a name and a loaded assembly",
         [&](DNTypeRef** out) { return CreateDNTypeRef(name.get(), loadedAssembly, out); },
         {mgNotSupported, true, "Error initializing Type ref"}},
        {"from text and an assembly",
         [&](DNTypeRef** out) { return CreateDNTypeRefFromText("System.String", fresh, out); }, loading},
        {"from text and a loaded assembly",
         [&](DNTypeRef** out) { return CreateDNTypeRefFromText("System.String", loadedAssembly, out); },
         {mgNotSupported, true, "Error initializing Type name"}},
        {"from a name without a path", [&](DNTypeRef** out) { return CreateDNTypeRefFromName(name.get(), out); },
         loading},
        {"from a name and a path",
         [&](DNTypeRef** out) { return CreateDNTypeRefFromName(name.get(), "/c/mscorlib.dll", out); }, loading},
        {"from strings",
         [&](DNTypeRef** out) { return CreateDNTypeRefFromStrings("System.String", kMscorlib, nullptr, out); },
         loading},
        {"from strings without a simple name",
         [&](DNTypeRef** out) { return CreateDNTypeRefFromStrings("System.String", ", Version=1.0", nullptr, out); },
         {mgArgErr, true, "Error creating assembly name"}},
        {"without a type name", [&](DNTypeRef** out) { return CreateDNTypeRef(nullptr, fresh, out); },
         {mgArgErr, false, ""}},
        {"without an assembly", [&](DNTypeRef** out) { return CreateDNTypeRefFromText("T", nullptr, out); },
         {mgArgErr, false, ""}},
        {"without a text", [&](DNTypeRef** out) { return CreateDNTypeRefFromStrings(nullptr, kMscorlib, nullptr, out); },
         {mgArgErr, false, ""}},
        {"without out", [&](DNTypeRef**) { return CreateDNTypeRefFromName(name.get(), nullptr); },
         {mgArgErr, false, ""}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpectMade<DNTypeRef>(c.outcome, c.create), nullptr);
    }
    EXPECT_EQ(InitDNTypeRef(&loaded), mgNotSupported);
}

}  // namespace ZB_FILE_LOCAL
