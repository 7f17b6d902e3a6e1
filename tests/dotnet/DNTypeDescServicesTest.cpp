// The .NET names as the type descriptors reach them: the object manager's
// entry points, and the installed operations, which turn the parsers'
// exceptions into codes.
#include "dotnet/DNTypeDescServices.h"

#include <gtest/gtest.h>

#include <string>

#include "dotnet/support/DNTestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDDotNetNames.h"

namespace ZB_FILE_LOCAL {

class DNTypeDescServicesTest : public DotNetTest {
protected:
    void SetUp() override {
        DotNetTest::SetUp();
        m_saved = GetTDServices();
        InstallDotNetTDServices();
        m_names = TDDotNetNames();
    }
    void TearDown() override {
        GetTDServices() = m_saved;
        DotNetTest::TearDown();
    }

    TDDotNetNameServices const* m_names = nullptr;

private:
    TDServices m_saved;
};

TEST_F(DNTypeDescServicesTest, EntryPoints) {
    DNTypeName* made = nullptr;
    ASSERT_EQ(MakeDNTypeName("System.Object", "mscorlib, Version=4.0.0.0", &made), mgNoErr);
    OwnedTypeName const object(made);
    EXPECT_EQ(std::string(object->GetFullName()), "System.Object, mscorlib, Version=4.0.0.0");
    std::string const type(250, 'T');
    EXPECT_EQ(MakeDNTypeName(type.c_str(), "abc", &made), mgNoErr);
    OwnedTypeName const longest(made);
    made = nullptr;
    EXPECT_EQ(MakeDNTypeName(type.c_str(), "abcd", &made), mgArgErr);
    EXPECT_EQ(MakeDNTypeName("", "abc", &made), mgArgErr);
    EXPECT_EQ(MakeDNTypeName("T", object->GetAssembly(), &made), mgNoErr);
    OwnedTypeName const fromAssembly(made);
    EXPECT_EQ(MakeDNTypeName("T", static_cast<DNAssemblyName const*>(nullptr), &made), mgArgErr);
    EXPECT_EQ(made, fromAssembly.get());

    OwnedTypeName const copy(CopyDNTypeName(object.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetAssembly(), object->GetAssembly());
    EXPECT_TRUE(DNTypeNameEqual(object.get(), copy.get(), 1));
    EXPECT_FALSE(DNTypeNameEqual(object.get(), fromAssembly.get(), 0));
    EXPECT_FALSE(DNTypeNameEqual(object.get(), nullptr, 0));
    EXPECT_EQ(DNTypeNameCompare(object.get(), copy.get()), 0);
    EXPECT_EQ(DNTypeNameCompare(object.get(), nullptr), -1);
    EXPECT_EQ(DNTypeNameCompare(object.get(), fromAssembly.get()), 1);
    EXPECT_EQ(CopyDNTypeName(nullptr), nullptr);
}

TEST_F(DNTypeDescServicesTest, InstalledOperationsRefuseWithoutRaising) {
    struct Case {
        char const* what;
        char const* text;
        MgErr result;
        bool refused;
    } const assemblies[] = {
        {"a plain name", "abc", mgNoErr, false},
        {"a strong name", "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089", mgNoErr,
         false},
        {"a segment without a pair", "a, b", mgArgErr, true},
        {"no name", ", Version=1", mgArgErr, false},
        {"empty", "", mgArgErr, false},
    };
    for (Case const& c : assemblies) {
        DNAssemblyName* name = nullptr;
        bool refused = false;
        EXPECT_NO_THROW(EXPECT_EQ(m_names->parseAssemblyName(c.text, &name, &refused), c.result) << c.what);
        EXPECT_EQ(refused, c.refused) << c.what;
        EXPECT_EQ(name != nullptr, c.result == mgNoErr) << c.what;
        if (name)
            m_names->deleteAssemblyName(name);
    }
    std::string const tooLong(256, 'T');
    Case const types[] = {
        {"qualified", "System.Object, mscorlib", mgNoErr, false},
        {"a bad assembly", "T, a, b", mgArgErr, true},
        {"no assembly", "System.Object", mgArgErr, false},
        {"too long", tooLong.c_str(), mgArgErr, false},
    };
    for (Case const& c : types) {
        DNTypeName* name = nullptr;
        bool refused = false;
        EXPECT_NO_THROW(EXPECT_EQ(m_names->parseTypeName(c.text, &name, &refused), c.result) << c.what);
        EXPECT_EQ(refused, c.refused) << c.what;
        if (name) {
            EXPECT_EQ(std::string(m_names->qualifiedName(name)), c.text);
            EXPECT_EQ(std::string(m_names->typeText(name)), "System.Object");
            EXPECT_EQ(std::string(m_names->assemblyFullName(m_names->assemblyOf(name))), "mscorlib");
            m_names->deleteTypeName(name);
        }
    }
    DNTypeName* made = nullptr;
    bool refused = false;
    EXPECT_NO_THROW(EXPECT_EQ(m_names->makeTypeName("T", "a, b", &made, &refused), mgArgErr));
    EXPECT_TRUE(refused);
    EXPECT_EQ(made, nullptr);
}

}  // namespace ZB_FILE_LOCAL
