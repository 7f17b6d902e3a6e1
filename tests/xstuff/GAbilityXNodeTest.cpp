// The extension-node abilities: each kind's class against a table written
// out here, the parameters that recur, the factory by kind and the
// parameter information a class hands out.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "gfactory/EfficientGAbility.h"
#include "gfactory/GFactoryServices.h"
#include "support/CapturedReports.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"
#include "xstuff/GAbilityXNode.h"
#include "xstuff/XITypes.h"
#include "xstuff/XStuffTestSupport.h"

namespace ZB_FILE_LOCAL {

// Fixture for the tests that make extension-node abilities by kind. It puts NewXNodeAbility into
// the shared zidevAbility hook and records the reports raised while a test runs. The tests then
// compare what GAbility and GetParamInfo return with the table below, with counts over the whole
// range of kinds, or with values written in the test itself.
class GAbilityXNodeTest : public XStuffTest {
protected:
    void SetUp() override {
        XStuffTest::SetUp();
        // Stored after the base SetUp, so the slot holds this factory whatever the base step left
        // there. The tests that go through GAbility rely on it; those that call NewXNodeAbility
        // directly do not.
        gGFactoryHooks.zidevAbility.store(&NewXNodeAbility);
    }
    // Constructed with the fixture, before SetUp runs, and gtest builds a new fixture for each
    // test. A test that expects no reports therefore also covers its set-up.
    CapturedReports m_reports;
};

// Kind, class, name, template VI, flags, then the parameters as
// "name/direction/type" joined by "; ".
struct Expected {
    // Runs from 4 to 51 without a gap, one row per kind. The expected string index is not stored,
    // since the row test derives it from this number.
    int32_t kind;
    // Serves as the trace label of a failing row and as the source of the template name: without
    // its "Ability" ending it must give the middle part of templateName.
    char const* className;
    // Written out because it cannot be derived from the class: kind 6 is BuildMenuAbility but is
    // named "BuildPopup", while kind 7, BuildMenu2Ability, is named "BuildMenu".
    char const* name;
    char const* templateName;
    // Either 2 or 10 in every row. Twelve rows have 10, and the test of recurring parameters
    // counts them again from the abilities themselves.
    int32_t flags;
    // Order matters, because parameter i of this text is compared with entry i of the arrays from
    // GetParamInfo. A name may hold spaces, question marks and parentheses, but not a semicolon,
    // which would split it in two.
    char const* params;
};

// A new kind needs a row here, a wider loop range and new totals in TheParametersThatRecur, and a
// new upper value in the test of kinds outside the range. A new type label also needs an entry in
// TypeOf, or the row fails there.
constexpr Expected kExpected[] = {
    {4, "AdaptToInputsAbility", "AdaptToInputs", "XTD_AdaptToInputs.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Term Types/in/xiTermTypeArray; "
     "Reply/out/xiStringArray"},
    {5, "AugmentSelfAbility", "AugmentSelf", "XTD_AugmentSelf.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Terms/in/xiTermRefArray; Diagram/in/diagram reference; "
     "Argument Strings/in/xiStringArray; Augment Self?/out/Boolean; Reply/out/xiStringArray"},
    {6, "BuildMenuAbility", "BuildPopup", "XTD_BuildMenu.vi", 10,
     "State In/in/state; XRef/in/ZIdev reference; Point/in/xiPoint; Show Standard Items?/out/Boolean; "
     "PopUp Specification/out/xiMenuItemArray"},
    {7, "BuildMenu2Ability", "BuildMenu", "XTD_BuildMenu2.vi", 10,
     "State In/in/state; XRef/in/ZIdev reference; Point/in/xiPoint; Click Type/in/xiClickType; "
     "Show Standard Items? (Popup click only)/out/Boolean; Menu Specification/out/xiMenuItem2Array"},
    {8, "BuildMenu3Ability", "BuildMenu3", "XTD_BuildMenu3.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Point/in/xiPoint; Click Type/in/xiClickType; "
     "Show Standard Items? (Popup click only)/out/Boolean; Menu Specification/out/xiMenuItem3Array"},
    {9, "CalculateFeedthroughAbility", "Feedsthrough", "XTD_CalculateFeedthrough.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; TermID In/in/string; TermIDs Out/out/xiStringArray"},
    {10, "CanAcceptDataDragAbility", "CanAcceptDataDrag", "XTD_CanAcceptDataDrag.vi", 10,
     "State In/in/state; XRef/in/ZIdev reference; Point/in/xiPoint; String?/out/Boolean; Path?/out/Boolean"},
    {11, "CanAcceptDataDrag2Ability", "CanAcceptDataDrag2", "XTD_CanAcceptDataDrag2.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Point/in/xiPoint; ProjectRef/in/project reference; "
     "String?/out/Boolean; Path?/out/Boolean; Project Item?/out/Boolean"},
    {12, "CompareAbility", "Compare", "XTD_Compare.vi", 2, "State In/in/state; Data In/in/data; Diffs/out/xiDiffArray"},
    {13, "CopyAbility", "Copy", "XTD_Copy.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Reply/out/xiStringArray"},
    {14, "GenerateCodeAbility", "GenerateCode", "XTD_GenerateCode.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Terms/in/xiTermRefArray; "
     "Diagram/in/diagram reference; Generated Code?/out/Boolean; Reply/out/xiStringArray"},
    {15, "GetAutotoolRegionsAbility", "AutotoolRegions", "XTD_GetAutotoolRegions.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Regions/out/xiAutotoolRegionArray"},
    {16, "GetBoundsAbility", "Bounds", "XTD_GetBounds.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Bounds/out/xiBounds"},
    {17, "GetDataForDragAbility", "GetDataForDrag", "XTD_GetDataForDrag.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; String/out/string; Path/out/path; String Valid?/out/Boolean; "
     "Path Valid?/out/Boolean"},
    {18, "GetDisplayNameAbility", "DisplayName", "XTD_GetDisplayName.vi", 10, "State In/in/state; Name/out/string"},
    {19, "GetDisplayName2Ability", "GetDisplayName2", "XTD_GetDisplayName2.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Name/out/string"},
    {20, "GetErrorsAbility", "ListErrors", "XTD_GetErrors.vi", 10,
     "State In/in/state; XRef/in/ZIdev reference; Generate Strings?/in/Boolean; Details/out/xiStringArray; "
     "Errors/out/xiStringArray; Errors Present?/out/Boolean"},
    {21, "GetErrors2Ability", "ListErrors2", "XTD_GetErrors2.vi", 10,
     "State In/in/state; XRef/in/ZIdev reference; Generate Strings?/in/Boolean; Errors/out/xiError2Array; "
     "Errors Present?/out/Boolean"},
    {22, "GetErrors3Ability", "GetErrors3", "XTD_GetErrors3.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Generate Strings?/in/Boolean; Errors/out/xiError3Array; "
     "Errors Present?/out/Boolean"},
    {23, "GetGrowInfoAbility", "GrowInfo", "XTD_GetGrowInfo.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Grow Info/out/xiGrowInfo"},
    {24, "GetHelpAbility", "Help", "XTD_GetHelp.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Point/in/xiPoint; Standard Help Info/out/xiStandardHelpInfo; "
     "Detailed Help Info/out/xiDetailedHelpInfo; Subitem Help Info/out/xiSubitemHelpInfo; "
     "Use Detailed Help?/out/Boolean; Use Subitem Help?/out/Boolean"},
    {25, "GetImageAbility", "Image", "XTD_GetImage.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Image/out/picture"},
    {26, "GetTermsAbility", "Terms", "XTD_GetTerms.vi", 10,
     "State In/in/state; XRef/in/ZIdev reference; Terms/out/xiTermArray"},
    {27, "GetTerms2Ability", "Terms2", "XTD_GetTerms2.vi", 10,
     "State In/in/state; XRef/in/ZIdev reference; Terms/out/xiTerm2Array"},
    {28, "GetTerms3Ability", "GetTerms3", "XTD_GetTerms3.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Terms/out/xiTerm3Array"},
    {29, "InitializeAbility", "Initialize", "XTD_Initialize.vi", 2, "State Out/out/state"},
    {30, "MessageAbility", "Message", "XTD_Message.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Message In/in/string; "
     "Message Out/out/string; Reply/out/xiStringArray"},
    {31, "MessageWithUIAbility", "MessageWithUI", "XTD_MessageWithUI.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Message In/in/string; "
     "Message Out/out/string; Reply/out/xiStringArray"},
    {32, "MessageWithoutEffectAbility", "MessageWithoutEffect", "XTD_MessageWithoutEffect.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Message In/in/string; Message Out/out/string; "
     "Reply/out/xiStringArray"},
    {33, "MessageWithUIWithoutEffectAbility", "MessageWithUIWithoutEffect", "XTD_MessageWithUIWithoutEffect.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Message In/in/string; Message Out/out/string; "
     "Reply/out/xiStringArray"},
    {34, "ModifyCodeAbility", "ModifyCode", "XTD_ModifyCode.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Terms/in/xiTermRefArray; "
     "Diagram/in/diagram reference; Generated Code?/out/Boolean; Reply/out/xiStringArray"},
    {35, "MutateForPreviousAbility", "MutateForPrevious", "XTD_MutateForPrevious.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Previous State/out/variant; Previous Version/out/xiLibVersion"},
    {36, "OnDataDragAbility", "DataDrag", "XTD_OnDataDrag.vi", 10,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Point/in/xiPoint; String/in/string; "
     "Path/in/path; Reply/out/xiStringArray"},
    {37, "OnDataDrag2Ability", "DataDrag2", "XTD_OnDataDrag2.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Point/in/xiPoint; String/in/string; "
     "Path/in/path; ProjectRef/in/project reference; Reply/out/xiStringArray"},
    {38, "OnDoubleClickAbility", "DoubleClick", "XTD_OnDoubleClick.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Point/in/xiPoint; Reply/out/xiStringArray"},
    {39, "OnDropAbility", "RespondToDrop", "XTD_OnDrop.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Reply/out/xiStringArray"},
    {40, "OnFontChangeAbility", "OnFontChange", "XTD_OnFontChange.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Reply/out/xiStringArray"},
    {41, "OnOperateClickAbility", "OperateClick", "XTD_OnOperateClick.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Point/in/xiPoint; Reply/out/xiStringArray"},
    {42, "OnRefeeChangeAbility", "RefeeChanged", "XTD_OnRefeeChange.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; IDs/in/xiStringArray; "
     "Reply/out/xiStringArray"},
    {43, "OnResizeAbility", "Size", "XTD_OnResize.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Bounds/in/xiRect; Reply/out/xiStringArray"},
    {44, "ReplaceSelfAbility", "ReplaceSelf", "XTD_ReplaceSelf.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Terms/in/xiTermRefArray; Diagram/in/diagram reference; "
     "Replace Self?/out/Boolean; Reply/out/xiStringArray"},
    {45, "SaveForPreviousAbility", "SaveForPrevious", "XTD_SaveForPrevious.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Terms/in/xiTermRefArray; Diagram/in/diagram reference; "
     "Succeeded?/out/Boolean"},
    {46, "SelectMenuAbility", "SelectPopup", "XTD_SelectMenu.vi", 10,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Item Index/in/U32; Point/in/xiPoint; "
     "Reply/out/xiStringArray"},
    {47, "SelectMenu2Ability", "SelectMenu", "XTD_SelectMenu2.vi", 10,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Item Index/in/U32; Point/in/xiPoint; "
     "Click Type/in/xiClickType; Reply/out/xiStringArray"},
    {48, "SelectMenu3Ability", "SelectMenu3", "XTD_SelectMenu3.vi", 2,
     "State In/in/state; State Out/out/state; XRef/in/ZIdev reference; Item Index/in/U32; Id/in/string; "
     "Point/in/xiPoint; Click Type/in/xiClickType; Reply/out/xiStringArray"},
    {49, "SpecifyInsertTermAbility", "SpecifyInsertTerm", "XTD_SpecifyInsertTerm.vi", 2,
     "State In/in/state; XRef/in/ZIdev reference; Point/in/xiPoint; Is Source?/in/Boolean; Type/in/variant; "
     "Term Out/out/string"},
    {50, "UpdateStateAbility", "UpdateState", "XTD_UpdateState.vi", 10,
     "State Out/out/state; Old State/in/variant; Version/in/xiLibVersion; Is Good?/out/Boolean; "
     "Reply/out/xiStringArray"},
    {51, "UpdateState2Ability", "UpdateStateWithRef", "XTD_UpdateState2.vi", 2,
     "State Out/out/state; XRef/in/ZIdev reference; Old State/in/variant; Version/in/xiLibVersion; "
     "Is Good?/out/Boolean; Reply/out/xiStringArray"},
};

// One parsed entry of a row. The strings are copies, so they do not depend on the stream or the
// item buffer that ParamsOf reuses. The label is resolved to a descriptor later, by TypeOf.
struct Param {
    std::string name, direction, label;
};

// Cuts a row at the semicolons and each item at its last two slashes. The result keeps the order
// of the text, which the row test needs to match parameters by index. An empty text gives an empty
// vector.
std::vector<Param> ParamsOf(std::string const& text) {
    std::vector<Param> params;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ';')) {
        // Splitting on the semicolon alone leaves the blank that follows it at the start of each
        // item but the first. Without this step the second name would be " XRef" and would not
        // match. front() needs a non-empty item, so two semicolons must not stand side by side in
        // a row.
        if (item.front() == ' ')
            item.erase(0, 1);
        // Searching from the right means a slash inside a name would stay part of the name. For
        // "State In/in/state" the last slash is at 11 and the one before it at 8.
        size_t const label = item.rfind('/');
        size_t const direction = item.rfind('/', label - 1);
        // With slashes at 8 and 11 the name is characters 0 to 7, "State In"; the direction starts
        // at 9 and has 11 - 8 - 1 = 2 characters, "in"; the label is the rest from 12, "state".
        params.push_back({item.substr(0, direction), item.substr(direction + 1, label - direction - 1),
                          item.substr(label + 1)});
    }
    return params;
}

// The descriptor a type label stands for; empty for state and data.
TDR TypeOf(std::string const& label) {
    // Holds functions rather than descriptors, so a descriptor is built only when its label is
    // looked up. The map itself is built at the first call, which comes from a running test and so
    // after SetUp.
    static std::map<std::string, TDR (*)()> const types = {
        {"state", [] { return TDR(); }},
        {"data", [] { return TDR(); }},
        {"ZIdev reference", [] { return GetBuiltInTD(506); }},
        {"project reference", [] { return GetBuiltInTD(511); }},
        {"diagram reference", [] { return GetBuiltInTD(197); }},
        {"Boolean", [] { return TDR(TDRBoolean(static_cast<unsigned char const*>(nullptr))); }},
        {"string", [] { return TDR(TDRString(nullptr, kTDUnboundedSize)); }},
        {"path", [] { return TDR(TDRPath(nullptr, kTDUnboundedSize)); }},
        {"picture", [] { return TDR(TDRPict(nullptr, kTDUnboundedSize)); }},
        {"U32", [] { return TDR(TDRUInt32()); }},
        {"variant", [] { return TDR(TDRZBVariant(static_cast<unsigned char const*>(nullptr))); }},
        {"xiTermTypeArray", &xiTermTypeArray::GetTDR},
        {"xiStringArray", &xiStringArray::GetTDR},
        {"xiTermRefArray", &xiTermRefArray::GetTDR},
        {"xiMenuItemArray", &xiMenuItemArray::GetTDR},
        {"xiMenuItem2Array", &xiMenuItem2Array::GetTDR},
        {"xiMenuItem3Array", &xiMenuItem3Array::GetTDR},
        {"xiPoint", &xiPoint::GetTDR},
        {"xiClickType", &xiClickType::GetTDR},
        {"xiDiffArray", &xiDiffArray::GetTDR},
        {"xiAutotoolRegionArray", &xiAutotoolRegionArray::GetTDR},
        {"xiBounds", &xiBounds::GetTDR},
        {"xiError2Array", &xiError2Array::GetTDR},
        {"xiError3Array", &xiError3Array::GetTDR},
        {"xiGrowInfo", &xiGrowInfo::GetTDR},
        {"xiStandardHelpInfo", &xiStandardHelpInfo::GetTDR},
        {"xiDetailedHelpInfo", &xiDetailedHelpInfo::GetTDR},
        {"xiSubitemHelpInfo", &xiSubitemHelpInfo::GetTDR},
        {"xiTermArray", &xiTermArray::GetTDR},
        {"xiTerm2Array", &xiTerm2Array::GetTDR},
        {"xiTerm3Array", &xiTerm3Array::GetTDR},
        {"xiLibVersion", &xiLibVersion::GetTDR},
        {"xiRect", &xiRect::GetTDR},
    };
    auto const found = types.find(label);
    if (found == types.end()) {
        // A fatal assertion cannot be used in a function that returns a value, so an unknown label
        // records a failure and the caller goes on. The empty descriptor returned makes the caller
        // treat the parameter like state or data, which can add a second failure for the same
        // entry.
        ADD_FAILURE() << "no type label " << label;
        return TDR();
    }
    return found->second();
}

// What a class hands out through GetParamInfo.
struct ParamInfo {
    // Starts at a value that no parsed row can have, so a GetParamInfo that left the count unset
    // would fail the comparison with the number of parameters.
    int32_t count = -1;
    // Borrowed, like directions and kinds, and not freed here. These arrays must outlive the
    // ability: the checks of kinds 29 and 12 read names after the temporary ability from Made has
    // been destroyed.
    char const** names = nullptr;
    EfficientGAbility::EGADirectionEnum const* directions = nullptr;
    EfficientGAbility::EGAParamKindEnum const* kinds = nullptr;
    // Owned, unlike the other three arrays. It is released with delete[], so GetParamInfo has to
    // hand out an array made with new[].
    std::unique_ptr<TDR[]> types;
};

// Passes the members as output arguments, but takes the types through a raw pointer first, because
// a unique_ptr cannot be filled that way. The pointer starts as null, so an array that was not
// provided shows up as null types.
ParamInfo InfoOf(EfficientGAbility const& ability) {
    ParamInfo info;
    TDR* types = nullptr;
    ability.GetParamInfo(info.count, info.names, info.directions, info.kinds, types);
    info.types.reset(types);
    return info;
}

// Calls the factory directly, without GAbility or the hook. The result is null when the factory
// makes nothing and also when the object is not an EfficientGAbility, so a caller that checks for
// null covers both cases.
std::unique_ptr<EfficientGAbility> Made(int32_t kind) {
    return std::unique_ptr<EfficientGAbility>(dynamic_cast<EfficientGAbility*>(NewXNodeAbility(kind)));
}

TEST_F(GAbilityXNodeTest, EveryKindHasTheClassOfItsRow) {
    for (Expected const& e : kExpected) {
        SCOPED_TRACE(e.className);
        GAbility const a(static_cast<GAbility::GAEnum>(e.kind));
        // Fatal, because the checks below go through GetRep() and would have nothing to read if no
        // ability had been made.
        ASSERT_TRUE(static_cast<bool>(a));
        EXPECT_EQ(a.GetKind(), e.kind);
        EXPECT_STREQ(a.GetName(), e.name);
        EXPECT_STREQ(a.GetTemplateVIName(), e.templateName);
        // 7 is the length of "Ability". "BuildMenu2Ability" has 17 characters, so the first 10
        // remain, and "XTD_BuildMenu2.vi" is expected. This checks the row against itself; the
        // ability's own template name is compared just above.
        std::string const stem = std::string(e.className).substr(0, std::strlen(e.className) - 7);
        EXPECT_EQ("XTD_" + stem + ".vi", e.templateName);
        EXPECT_EQ(a.GetFlags(), e.flags);
        EXPECT_EQ(a.GetRep()->GetResId(), 33453);
        // The index trails the kind by two: kind 4 has string 2 and kind 51 has string 49. The
        // order of the strings is thus tied to the order of the kinds, and a kind inserted in the
        // middle shifts those after it.
        EXPECT_EQ(a.GetRep()->GetStringIndex(), e.kind - 2);
        EXPECT_NE(dynamic_cast<ZIdevGAbility const*>(a.GetRep()), nullptr);

        // A cast to a reference throws std::bad_cast when the class does not fit, which gtest
        // records as a failure of this test, so no null check follows.
        auto const& ability = dynamic_cast<EfficientGAbility const&>(*a.GetRep());
        ParamInfo const info = InfoOf(ability);
        std::vector<Param> const params = ParamsOf(e.params);
        // Must stop the test on a mismatch, since the loop below indexes all four arrays by the
        // number of parsed parameters and would run past their ends if the ability had fewer.
        ASSERT_EQ(info.count, static_cast<int32_t>(params.size()));
        ASSERT_NE(info.types, nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            Param const& p = params[i];
            SCOPED_TRACE(p.name);
            EXPECT_STREQ(info.names[i], p.name.c_str());
            EXPECT_EQ(info.directions[i], p.direction == "out" ? 1 : 0);
            // State gives 1, data gives 2, and any other label gives 0. For Compare the three
            // parameters therefore give 1, 2, 0.
            EXPECT_EQ(info.kinds[i], p.label == "state" ? 1 : p.label == "data" ? 2 : 0);
            TDR const expected = TypeOf(p.label);
            // State and data have no fixed type at this level, so their slots must be empty; the
            // types arrive later through SetStateType and SetDataType. For the rest, CmpTD returns
            // 0 when the two descriptors match.
            if (expected.IsEmpty())
                EXPECT_TRUE(info.types[i].IsEmpty());
            else
                EXPECT_EQ(info.types[i].CmpTD(expected, 0), 0);
        }
    }
    EXPECT_EQ(m_reports.count(), 0u);
}

// Counts over all 48 kinds without using the table, so a mistake made both in a row and in a class
// can still upset a total. The totals also follow from the rows: State In comes first in all but
// kinds 29, 50 and 51, giving 45.
TEST_F(GAbilityXNodeTest, TheParametersThatRecur) {
    int32_t stateInFirst = 0, stateOut = 0, xref = 0, replyLast = 0, point = 0, superseded = 0, data = 0;
    for (int32_t kind = 4; kind <= 51; ++kind) {
        std::unique_ptr<EfficientGAbility> const a = Made(kind);
        ASSERT_NE(a, nullptr) << kind;
        ParamInfo const info = InfoOf(*a);
        // Needed before names[0] and names[count - 1] are read. The limits are both reached:
        // Initialize has one parameter, GetHelp and SelectMenu3 have eight.
        ASSERT_GE(info.count, 1) << kind;
        ASSERT_LE(info.count, 8) << kind;
        // Adds one for each ability whose flags are 10; the comparison yields 0 or 1.
        superseded += a->GetFlags() == 10;
        EXPECT_TRUE(a->GetFlags() == 10 || a->GetFlags() == 2) << kind;
        stateInFirst += std::string(info.names[0]) == "State In";
        std::string const last = info.names[info.count - 1];
        replyLast += last == "Reply";
        // Counts parameters, not kinds. The totals still equal numbers of kinds, because no row
        // repeats a parameter name.
        for (int32_t i = 0; i < info.count; ++i) {
            std::string const name = info.names[i];
            stateOut += name == "State Out";
            point += name == "Point";
            data += info.kinds[i] == EfficientGAbility::kDataParam;
            if (name == "XRef") {
                ++xref;
                EXPECT_TRUE(info.types[i] == GetBuiltInTD(506)) << kind;
            }
            if (name == "Reply") {
                EXPECT_EQ(info.types[i].CmpTD(xiStringArray::GetTDR(), 0), 0) << kind;
            }
        }
    }
    EXPECT_EQ(stateInFirst, 45);
    EXPECT_EQ(stateOut, 20);
    // Four kinds take no XRef: 12, 18, 29 and 50, so 48 - 4 = 44.
    EXPECT_EQ(xref, 44);
    EXPECT_EQ(replyLast, 23);
    EXPECT_EQ(point, 14);
    EXPECT_EQ(superseded, 12);
    EXPECT_EQ(data, 1);
}

// Tries the values just below and just above the range 4 to 51. Both the direct call and the one
// through GAbility must give null, and the two together must leave exactly one report.
TEST_F(GAbilityXNodeTest, KindsOutsideTheRangeGiveNoneWithOneReport) {
    for (int32_t const kind : {3, 52}) {
        // Reset for each kind, or the second round would still hold the report of the first and
        // the count would be 2.
        m_reports.clear();
        EXPECT_EQ(NewXNodeAbility(kind), nullptr);
        GAbility const probe;
        EXPECT_EQ(probe.ZIdevAbilityFactory(static_cast<GAbility::GAEnum>(kind)), nullptr) << kind;
        ASSERT_EQ(m_reports.count(), 1u) << kind;
        CapturedReport const r = m_reports.last();
        // Text, file label and line number are all compared, so changing any of them where the
        // report is raised means changing it here too.
        EXPECT_EQ(r.text, "invalid GAEnum");
        EXPECT_EQ(r.file, "xstuff/gabilityxnodefactory");
        EXPECT_EQ(r.line, 120);
    }
}

// The factory returns a bare pointer that the caller owns, hence the unique_ptr around each
// result. Kind 50 is tried beside the last kind because their flags differ, 10 against 2, and
// their names are easy to mix up.
TEST_F(GAbilityXNodeTest, TheFactoryMakesTheFirstAndLastKinds) {
    GAbility const probe;
    std::unique_ptr<ImplGAbility> const first(probe.ZIdevAbilityFactory(GAbility::kFirstZIdev));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "AdaptToInputs");
    EXPECT_STREQ(first->GetTemplateVIName(), "XTD_AdaptToInputs.vi");
    EXPECT_EQ(first->GetFlags(), 2);
    std::unique_ptr<ImplGAbility> const update(probe.ZIdevAbilityFactory(static_cast<GAbility::GAEnum>(50)));
    ASSERT_NE(update, nullptr);
    EXPECT_STREQ(update->GetName(), "UpdateState");
    EXPECT_EQ(update->GetFlags(), 10);
    std::unique_ptr<ImplGAbility> const last(probe.ZIdevAbilityFactory(GAbility::kLastZIdev));
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName(), "UpdateStateWithRef");
    EXPECT_EQ(last->GetFlags(), 2);
    // Every kind its own class.
    EXPECT_NE(typeid(*first), typeid(*last));
    EXPECT_EQ(m_reports.count(), 0u);
}

// Callers free the types array, so each call has to produce its own; the names array is the same
// one each time. Kind 24 is used for its eight parameters, which include state, a built-in
// reference, clusters of help information and two Booleans.
TEST_F(GAbilityXNodeTest, EachCallGivesANewArrayOfTheSameTypes) {
    std::unique_ptr<EfficientGAbility> const help = Made(24);
    ParamInfo const one = InfoOf(*help);
    ParamInfo const two = InfoOf(*help);
    ASSERT_EQ(one.count, 8);
    EXPECT_NE(one.types.get(), two.types.get());
    EXPECT_EQ(one.names, two.names);
    EXPECT_TRUE(one.types[0].IsEmpty());
    EXPECT_TRUE(one.types[1] == GetBuiltInTD(506));
    // Compares contents slot by slot, including the empty state slot at 0, so two empty
    // descriptors must count as equal.
    for (int32_t i = 0; i < one.count; ++i)
        EXPECT_TRUE(one.types[i] == two.types[i]) << i;
    TDR const boolean = TDRBoolean(static_cast<unsigned char const*>(nullptr));
    EXPECT_TRUE(one.types[6] == boolean);
    EXPECT_TRUE(one.types[7] == boolean);

    // The ability lives only until the end of this statement. The types survive because ParamInfo
    // owns them, and the names, directions and kinds must not belong to the ability object.
    ParamInfo const init = InfoOf(*Made(29));
    ASSERT_EQ(init.count, 1);
    EXPECT_STREQ(init.names[0], "State Out");
    EXPECT_EQ(init.directions[0], 1);
    EXPECT_EQ(init.kinds[0], 1);
    EXPECT_TRUE(init.types[0].IsEmpty());

    ParamInfo const compare = InfoOf(*Made(12));
    ASSERT_EQ(compare.count, 3);
    EXPECT_TRUE(compare.types[0].IsEmpty());
    EXPECT_TRUE(compare.types[1].IsEmpty());
    EXPECT_TRUE(compare.types[2] == xiDiffArray::GetTDR());
}

// Shows where the empty state and data slots get their types: GAbility merges the types set on it
// into the table from GetParams. They are set before the table is requested, and they differ from
// each other, Int32 and string, so a swap of the two would be noticed.
TEST_F(GAbilityXNodeTest, TheParameterTableTakesTheStateAndDataTypes) {
    GAbility compare(static_cast<GAbility::GAEnum>(12));
    TDR const state = TDRInt32();
    TDR const data = TDRString(nullptr, kTDUnboundedSize);
    compare.SetStateType(state);
    compare.SetDataType(data);
    CPParamInfoTDR const* const table = compare.GetParams();
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table[0].name, "State In");
    EXPECT_TRUE(table[0].type == state);
    EXPECT_STREQ(table[1].name, "Data In");
    EXPECT_TRUE(table[1].type == data);
    EXPECT_STREQ(table[2].name, "Diffs");
    EXPECT_EQ(table[2].output, 1);
    // The table carries no count. An entry with a null name ends it, here at index 3 after the
    // three parameters of Compare.
    EXPECT_EQ(table[3].name, nullptr);
}

TEST_F(GAbilityXNodeTest, AbilityArraysHoldTheExtensionNodeKinds) {
    // Both bounds are included: 3 to 6 gives 6 - 3 + 1 = 4 abilities, followed by one empty
    // ability as the end mark at index 4. The caller owns the array. Kind 3 lies below the
    // extension-node kinds, so the range crosses that border, and it must do so without a report.
    std::unique_ptr<GAbility[]> const array(GAbility::NewAbilityArray(static_cast<GAbility::GAEnum>(3),
                                                                      static_cast<GAbility::GAEnum>(6)));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(array[i].GetKind(), 3 + i) << i;
    EXPECT_FALSE(static_cast<bool>(array[4]));
    EXPECT_EQ(m_reports.count(), 0u);
}

}  // namespace ZB_FILE_LOCAL
