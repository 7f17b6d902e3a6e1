/*
 * Checks the conversions between project type names, their GUIDs and the GUID text, and the test
 * that tells library types from the rest. The projtypes table supplies both sides of the row
 * checks, so a few literal GUIDs pin values that a change to the table would otherwise carry along
 * unnoticed. TypeOf and NameOf wrap the output-parameter calls so that an expectation can compare
 * plain values.
 */
#include "project/document/ProjectItemTypes.h"

#include <string>

#include <gtest/gtest.h>

#include "support/ZoneTest.h"

using ql::vrq::Guid;

namespace ZB_FILE_LOCAL {

Guid TypeOf(char const* name) {
    // The start value is not the null GUID, so the tests can see that an unknown name overwrites
    // it with null instead of leaving it alone.
    Guid id = Guid::Of(1, 1, 1, 1, 1);
    TypeNameToGUID(CProjectStringHell(name), &id);
    return id;
}

std::string NameOf(Guid const& id) {
    CProjectStringHell name;
    GUIDToTypeName(id, &name);
    // GetCString can return null, and a std::string must not be built from a null pointer.
    return name.GetCString() ? name.GetCString() : "";
}

using ProjectItemTypes = ZoneTest;

TEST_F(ProjectItemTypes, EveryRowConvertsBothWays) {
    for (int row = 0; row < projtypes::kRowCount; ++row) {
        char const* name = projtypes::RowName(row);
        EXPECT_EQ(TypeOf(name), projtypes::RowID(row)) << name;
        EXPECT_EQ(NameOf(projtypes::RowID(row)), name);
        CProjectStringHell text;
        TypeNameToGUIDText(CProjectStringHell(name), &text);
        EXPECT_EQ(text.GetWideString(), projtypes::RowID(row).toString()) << name;
    }
    EXPECT_EQ(TypeOf("Folder").toString(), ql::vrq::WideString(u"{D60740D6-F254-4BBC-5675-8858F35B820E}"));
    EXPECT_EQ(TypeOf("Zip File").toString(), ql::vrq::WideString(u"{51F0E16F-7FA4-4E9F-AE30-C81D9D0444B0}"));
    EXPECT_EQ(NameOf(projtypes::RowID(projtypes::kPropertyFolder)), "Property Folder");
}

// GUID text in braces is taken as a name in either letter case. One digit too few, one too many or
// a digit that is not hex gives the null GUID.
TEST_F(ProjectItemTypes, LegacyNamesGuidTextAndUnknownNames) {
    struct Case {
        char const* name;
        Guid expected;
    } const cases[] = {
        {"Localhost", Guid()},
        {"Deploy", Guid()},
        {"User-defined Control", projtypes::RowID(projtypes::kXCtlLibrary)},
        {"User-defined Class", projtypes::RowID(projtypes::kUDClassLib)},
        {"{D60740D6-F254-4BBC-5675-8858F35B810E}", projtypes::RowID(projtypes::kVI)},
        {"{d60740d6-f254-4bbc-5675-8858f35b810e}", projtypes::RowID(projtypes::kVI)},
        {"{D60740D6-F254-4BBC-5675-8858F35B810}", Guid()},
        {"{D60740D6-F254-4BBC-5675-8858F35B810E0}", Guid()},
        {"{zzzzzzzz-F254-4BBC-5675-8858F35B810E}", Guid()},
        {"No Such Type", Guid()},
        {"", Guid()},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TypeOf(c.name), c.expected) << c.name;
    CProjectStringHell text;
    TypeNameToGUIDText(CProjectStringHell("User-defined Class"), &text);
    EXPECT_EQ(text.GetWideString(), Guid().toString()) << "legacy names are not applied to the text form";
}

TEST_F(ProjectItemTypes, IOServerHasNoNameAndFourTypesAreLibraries) {
    // An ID without a name comes back as its own GUID text.
    EXPECT_EQ(NameOf(projtypes::IOServerItemID()), "{55B66CBD-2EE0-4017-A920-B3C7C4DB3621}");
    int libraries = 0;
    for (int row = 0; row < projtypes::kRowCount; ++row)
        libraries += IsGUIDInheritedFromCProjectAbstractLibraryItem(projtypes::RowID(row));
    // The total rules out a fifth library row, which the four names checked below could not
    // reveal.
    EXPECT_EQ(libraries, 4);
    for (char const* name : {"ZBClass", "ZIdavozo", "ZIdev", "Library"})
        EXPECT_TRUE(IsGUIDInheritedFromCProjectAbstractLibraryItem(TypeOf(name))) << name;
    for (char const* name : {"Folder", "VI"})
        EXPECT_FALSE(IsGUIDInheritedFromCProjectAbstractLibraryItem(TypeOf(name))) << name;
    EXPECT_FALSE(IsGUIDInheritedFromCProjectAbstractLibraryItem(projtypes::IOServerItemID()));
}

}  // namespace ZB_FILE_LOCAL
