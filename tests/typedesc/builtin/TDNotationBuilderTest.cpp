// The builder of descriptors from the notation: every form builds an
// interned descriptor, entries are shared or copied as written, and what
// cannot be built is refused with the line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "typedesc/builtin/TDNotationBuilder.h"
#include "typedesc/builtin/TDNotationReader.h"
#include "typedesc/builtin/TDTable.h"
#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNTypeDescServices.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDDotNetRIDo.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/string/TDStringHandles.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

// Converts a length-prefixed string. A null pointer becomes an empty string, so a missing name
// shows up as a failed comparison and not as a crash.
std::string Text(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

// Runs notation text through the reader and then the builder, as the tests' one way to a
// descriptor. The tests fill m_entries to stand for table entries that have already been written,
// and gtest makes a new fixture for each test, so entries and counts do not carry over.
class TDNotationBuilderTest : public testing::Test {
protected:
    TDNotationBuilder Builder() {
        // Both callbacks work on the fixture, so a builder made here must not outlive it. The
        // first resolves "#k" references and reports an unknown number by returning false, leaving
        // entry untouched. The second is called for each descriptor made.
        return TDNotationBuilder(
            [this](int32_t k, TDR* entry) {
                auto const it = m_entries.find(k);
                if (it == m_entries.end())
                    return false;
                *entry = it->second;
                return true;
            },
            [this] { ++m_allocations; });
    }

    // Reading and building report through the same error object, so a caller sees one message and
    // line whichever step refused the text.
    bool Build(std::string const& text, TDR* result, TDNotationError* error) {
        TDNotationNode node;
        if (!ReadTDNotationType(text, &node, error))
            return false;
        return Builder().Build(node, result, error);
    }

    // Uses EXPECT_TRUE because gtest's ASSERT macros cannot return from a function with a result.
    // After a failure the caller still gets whatever result holds, so tests that go on to use the
    // descriptor must allow for an empty one.
    TDR Built(std::string const& text) {
        TDR result;
        TDNotationError error;
        EXPECT_TRUE(Build(text, &result, &error)) << text << ": " << error.message;
        return result;
    }

    // Declared before m_entries and therefore destroyed after it: the descriptors held in the map
    // are released while the services still exist.
    EngineTDServices m_services;
    std::map<int32_t, TDR> m_entries;
    int32_t m_allocations = 0;
};

TEST_F(TDNotationBuilderTest, EveryFormBuildsAnInternedDescriptor) {
    char const* const forms[] = {
        "Void", "Int8", "Int16", "Int32", "Int64", "UInt8", "UInt16", "UInt32", "UInt64", "Float32", "Float64",
        "FloatExt", "Complex64", "Complex128", "ComplexExt", "Boolean", "CStr", "PStr", "Variant", "OleVariant",
        "Timestamp", "DigitalTable", "DigitalWaveform", "Dynamic", "String", "Path", "Pict", "SubString",
        "String(12) \"twelve\"", "UInt32 enum \"e\" {\"a\", \"b\"}", "Float64 units {(3, 1)}", "Cluster {}",
        "Function {}", "Array(2) of Int8", "SubArray(1) of Float64", "Block(4)", "Waveform of Float64",
        "OldWaveform of Float64", "Tag 3", "Tag 5 class \"C\"", "Tag 5 class null", "Refnum 0", "Refnum 2",
        "Refnum 9 \"menu\"", "Refnum 13", "Refnum 34", "Refnum 1 {Void}", "Refnum 17 {String}", "Refnum 33 {Int32}",
        "Refnum 25 {String \"Text\"}", "Refnum 8 class 70 {UInt16 enum {\"\"}}", "Refnum 8 class 1 {null}",
        "Refnum 20", "Refnum 20 kind \"\" class \"Generic Thing\"", "Refnum 20 class \"Generic Thing\"",
        "Refnum 29", "Refnum 29 class \"Generic Tag Thing\"", "Refnum 21 class \"Generic Tag Thing\"", "Refnum 21 kind \"DIDOZ\" class \"Channel\"", "Refnum 21 kind \"\" class \"X\"",
        "Refnum 7 interface null", "Refnum 11 class \"PICTRA\"", "Refnum 14 class null",
        "Refnum 14 class \"Generic Event\"", "Refnum 15 class \"IVI\"", "Refnum 23 \"Event Registration Refnum\"",
        "Refnum 24", "Refnum 24 assembly corelib class \"System.Object\"", "Refnum 27", "Refnum 27 class \"Event Callback\"", "typedef [\"t.ctl\"] of Cluster \"Point\" {Int16 \"h\", Int16 \"v\"}",
    };
    for (char const* form : forms) {
        TDR const td = Built(form);
        ASSERT_FALSE(td.IsEmpty()) << form;
        // Being checked in means the descriptor is the interned one, which is what lets the other
        // tests compare results with ==.
        EXPECT_TRUE(td.GetTDImpPtr()->IsCheckedIn()) << form;
    }
    EXPECT_EQ(TDRString(Built("String(12)").GetTDImpPtr(), 1).GetSizeField(), 12);
    EXPECT_EQ(Text(Built("Refnum 9 \"menu\"").GetName()), "menu");
    // A null strict type adds nothing: the result equals the refnum built from the class id alone.
    EXPECT_EQ(Built("Refnum 8 class 1 {null}"), TDRZBObjRefnum(1));
    // "null" is accepted as text but yields an empty descriptor, so it is tested apart from the
    // forms above, which must not be empty.
    EXPECT_TRUE(Built("null").IsEmpty());
}

TEST_F(TDNotationBuilderTest, EntriesAreSharedOrCopiedAsWritten) {
    m_entries[3] = Built("Int32");
    m_entries[20] = Built("Cluster {Void}");
    TDRArray const array(Built("Array(1) of #20").GetTDImpPtr(), 1);
    // A plain reference uses the entry itself, so the array's element is the very descriptor
    // stored under 20.
    EXPECT_EQ(array.GetEltTD(), m_entries[20]);
    EXPECT_EQ(Built("#3"), m_entries[3]);
    // A name after the reference asks for a change, so the builder works on a copy. The entry must
    // stay unnamed, because other descriptors may share it.
    TDR const renamed = Built("#20 \"copy\"");
    EXPECT_NE(renamed, m_entries[20]);
    EXPECT_EQ(Text(renamed.GetName()), "copy");
    EXPECT_FALSE(m_entries[20].HasName());
    // A typedef around a reference follows the same rule: the attribute goes on a copy and entry 3
    // stays without it.
    TDR const typed = Built("typedef [\"a.ctl\"] of #3");
    EXPECT_TRUE(typed.HasTypedef());
    EXPECT_FALSE(m_entries[3].HasTypedef());
    // The same element written twice interns to the same member.
    TDRMultiContainer const twice(Built("Cluster {Array(1) of Cluster {Int8, String}, Array(1) of Cluster {Int8, "
                                        "String}}")
                                      .GetTDImpPtr(),
                                  1);
    EXPECT_EQ(twice.GetEltTD(0), twice.GetEltTD(1));
}

TEST_F(TDNotationBuilderTest, TheCoreLibraryAssemblyCarriesItsToken) {
    // GetTDServices gives access to the services in force, and installing the .NET ones changes
    // them. The copy is taken first so that the assignment at the end can put the earlier state
    // back for later tests.
    TDServices const saved = GetTDServices();
    InstallDotNetTDServices();
    TDR const object = Built("Refnum 24 assembly corelib class \"System.Object\"");
    TDRDotNetRefnum const net(object.GetTDImpPtr(), 1);
    ASSERT_FALSE(net.IsEmpty());
    // The assembly name is known only to the .NET identity class, so the general identity is cast
    // down. Another kind of identity gives null here and stops the test before it is used.
    auto const* id = dynamic_cast<TDDotNetRIDoImp const*>(net.GetRIDo().GetTDOMIdImpPtr().get());
    ASSERT_NE(id, nullptr);
    ASSERT_NE(id->GetAssemblyName(), nullptr);
    // The notation says just "corelib"; the builder turns the word into the full name and public
    // key token of the core library.
    EXPECT_STREQ(id->GetAssemblyName()->GetName(), "mscorlib");
    EXPECT_STREQ(id->GetAssemblyName()->GetPublicKeyToken(), kCoreLibraryPublicKeyToken);
    GetTDServices() = saved;
}

TEST_F(TDNotationBuilderTest, CountsEveryDescriptorItMakes) {
    m_entries[3] = Built("Int32");
    // Building the entry above went through the same counter, so it is set back before the text
    // under test.
    m_allocations = 0;
    // The reference "#3" adds nothing to the count, since it reuses a stored descriptor instead of
    // making one.
    Built("Cluster {Int32, Array(1) of Int16, #3}");
    // The cluster, its Int32, the array and its Int16, and the check-in.
    EXPECT_EQ(m_allocations, 5);
}

TEST_F(TDNotationBuilderTest, RefusesWhatCannotBeBuilt) {
    struct Case {
        char const* text;
        char const* message;
    };
    // No entries are stored in this test, which is why "#4" is refused. The other rows pair a form
    // with the rule it breaks, some of them one value away from a form that builds: "Tag 3 class"
    // fails where "Tag 5 class" is accepted.
    Case const cases[] = {
        {"#4", "entry 4 is not written yet"},
        {"Int32 enum {\"a\"}", "'Int32' cannot carry the enum"},
        {"Boolean units {(2, 1)}", "'Boolean' carries no units"},
        {"Cluster {Int8, null}", "the element cannot be appended"},
        {"Array(1) of null", "an array of nothing"},
        {"Waveform of String", "no waveform of these samples"},
        {"Tag 3 class \"C\"", "only tag type 5 takes a class"},
        {"Refnum 8", "an object refnum takes a class id"},
        {"Refnum 8 class 70000", "an object refnum takes a class id"},
        {"Refnum 2 class 3", "clauses that refnum kind 2 does not take"},
        {"Refnum 17", "no refnum kind 17 without a type"},
        {"Refnum 99", "no refnum kind 99 without a type"},
        {"Refnum 70000", "no refnum kind 70000"},
        {"Refnum 7", "an automation refnum takes 'interface null' alone"},
        {"Refnum 11 class \"IVI\"", "refnum kind 11 takes the class \"PICTRA\""},
        {"Refnum 14", "a VISA refnum takes a class or a null class"},
        {"Refnum 21 kind \"x\"", "a user-defined tag refnum takes a class"},
        {"Refnum 20 kind \"\" class \"X\"", "refnum kind 20 is of kind \"\" and class \"Generic Thing\""},
        {"Refnum 29 class null", "clauses that refnum kind 29 does not take"},
        {"Refnum 27 class \"X\"", "refnum kind 27 is of class \"Event Callback\""},
        {"Refnum 23 class \"X\"", "clauses that refnum kind 23 does not take"},
        {"Refnum 24 class 3", "a .NET refnum takes an assembly and a class"},
        {"Refnum 24 class \"T\"", "the .NET refnum cannot be made"},
        {"typedef [\"a\"] of null", "a typedef of nothing"},
    };
    for (Case const& c : cases) {
        TDR result;
        TDNotationError error;
        EXPECT_FALSE(Build(std::string("\n") + c.text, &result, &error)) << c.text;
        EXPECT_EQ(error.line, 2) << c.text;
        // The expected message is matched as a part of the actual one, so the builder may add
        // words around it without breaking the test.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << " gives: " << error.message;
    }
}

}  // namespace ZB_FILE_LOCAL
