// The table of the extension-node abilities, in kind order from 4: each
// row's name, template VI, flags and parameters in parameter order. State
// and data parameters have no type of their own; every other parameter's
// type is built by its function.
#pragma once

#include <cstdint>

#include "gfactory/EfficientGAbility.h"
#include "xstuff/XITypes.h"

// One parameter of an ability. The struct stays an aggregate of constants so that whole rows can
// be evaluated at compile time, where XNodeAbility counts the names and copies name, direction and
// kind into arrays of their own.
struct XNodeParam {
    char const* name;
    EfficientGAbility::EGADirectionEnum direction;
    // kStateParam and kDataParam go with a null type, kOrdinary with a type function; In and Out
    // set kOrdinary themselves.
    EfficientGAbility::EGAParamKindEnum kind;
    // A function and not a finished descriptor, because a TDR is built at run time and could not
    // stand in a constexpr table. GetParamInfo calls it each time it is asked, and leaves the
    // default TDR where it is null.
    TDR (*type)();
};

// Three rows use all 8 slots: Help (24), DataDrag2 (37) and SelectMenu3 (48). A ninth parameter in
// a row is a compile error until this is raised.
inline constexpr int32_t kMaxXNodeParams = 8;

// A row stores no kind: its position in kRows decides that. Slots left out of the braces are
// zeroed by aggregate initialisation, which supplies the null name that ends a shorter list.
struct XNodeAbilityRow {
    char const* name;
    // Kept apart from name because the two can differ: kind 20 is ListErrors with the template
    // XTD_GetErrors.vi.
    char const* templateName;
    // Passed unchanged to the ZIdevGAbility constructor; the rows below hold 2 or 10.
    int32_t flags;
    // A null name ends the list.
    XNodeParam params[kMaxXNodeParams];
};

// The parameter types that are no interface value type.
TDR XNodeZIdevRefTD();
TDR XNodeProjectRefTD();
TDR XNodeDiagramRefTD();
TDR XNodeBooleanTD();
TDR XNodeStringTD();
TDR XNodePathTD();
TDR XNodePictureTD();
TDR XNodeU32TD();
TDR XNodeVariantTD();

namespace xnodetable {

using Direction = EfficientGAbility::EGADirectionEnum;
using ParamKind = EfficientGAbility::EGAParamKindEnum;

// The type must be a real function: with null, the parameter would be ordinary yet come out of
// GetParamInfo without a type.
constexpr XNodeParam In(char const* name, TDR (*type)()) {
    return {name, EfficientGAbility::kInput, EfficientGAbility::kOrdinary, type};
}
// Position, not direction, orders a row, so an output may precede an input, as State Out does
// before XRef in kind 4.
constexpr XNodeParam Out(char const* name, TDR (*type)()) {
    return {name, EfficientGAbility::kOutput, EfficientGAbility::kOrdinary, type};
}

// The parameters that recur.
constexpr XNodeParam kStateIn{"State In", EfficientGAbility::kInput, EfficientGAbility::kStateParam, nullptr};
// Second where a row has State In as well; it comes first in kinds 29, 50 and 51, which have no
// State In.
constexpr XNodeParam kStateOut{"State Out", EfficientGAbility::kOutput, EfficientGAbility::kStateParam, nullptr};
constexpr XNodeParam kDataIn{"Data In", EfficientGAbility::kInput, EfficientGAbility::kDataParam, nullptr};
// In every row but kinds 12, 18, 29 and 50. Kind 51 has the parameters of kind 50 with this one
// added after State Out.
constexpr XNodeParam kXRef = In("XRef", &XNodeZIdevRefTD);
// Last in each row that uses it, behind any other output.
constexpr XNodeParam kReply = Out("Reply", &xiStringArray::GetTDR);
// Its slot varies: third in BuildPopup (6), fourth in DoubleClick (38), sixth in SelectMenu3 (48),
// so it has to be found through the row and not by a fixed index.
constexpr XNodeParam kPoint = In("Point", &xiPoint::GetTDR);
// Follows Point directly in the four rows that have it, kinds 7, 8, 47 and 48.
constexpr XNodeParam kClickType = In("Click Type", &xiClickType::GetTDR);
// An input, paired with Diagram in kinds 5, 14, 34, 44 and 45. The outputs also named Terms in
// kinds 26 to 28 are different parameters with types of their own.
constexpr XNodeParam kTerms = In("Terms", &xiTermRefArray::GetTDR);
constexpr XNodeParam kDiagram = In("Diagram", &XNodeDiagramRefTD);
// Taken by two rows: fourth in kind 11, seventh in kind 37.
constexpr XNodeParam kProjectRef = In("ProjectRef", &XNodeProjectRefTD);
constexpr XNodeParam kMessageIn = In("Message In", &XNodeStringTD);
// Comes right after Message In in kinds 30 to 33, of which 32 and 33 leave out State Out.
constexpr XNodeParam kMessageOut = Out("Message Out", &XNodeStringTD);
constexpr XNodeParam kItemIndex = In("Item Index", &XNodeU32TD);
constexpr XNodeParam kGenerateStrings = In("Generate Strings?", &XNodeBooleanTD);
constexpr XNodeParam kErrorsPresent = Out("Errors Present?", &XNodeBooleanTD);
// An ordinary variant parameter, unlike State In, which is of kind kStateParam and has no type
// function. Kinds 50 and 51 have this one in place of State In.
constexpr XNodeParam kOldState = In("Old State", &XNodeVariantTD);
constexpr XNodeParam kVersion = In("Version", &xiLibVersion::GetTDR);
constexpr XNodeParam kIsGood = Out("Is Good?", &XNodeBooleanTD);
// Shared by kinds 7 and 8; kind 6 has an output with a shorter name, Show Standard Items?,
// instead.
constexpr XNodeParam kPopupItems = Out("Show Standard Items? (Popup click only)", &XNodeBooleanTD);

// A kind is found at index kind - 4, so BuildMenu (7) is kRows[3]. Rows must stay in kind order
// without gaps, as one inserted in the middle would shift the kinds after it. The shared constants
// are copied into the rows, so changing one of them changes each row that lists it.
constexpr XNodeAbilityRow kRows[] = {
    // 4 AdaptToInputsAbility
    {"AdaptToInputs", "XTD_AdaptToInputs.vi", 2,
     {kStateIn, kStateOut, kXRef, In("Term Types", &xiTermTypeArray::GetTDR), kReply}},
    // 5 AugmentSelfAbility
    {"AugmentSelf", "XTD_AugmentSelf.vi", 2,
     {kStateIn, kXRef, kTerms, kDiagram, In("Argument Strings", &xiStringArray::GetTDR),
      Out("Augment Self?", &XNodeBooleanTD), kReply}},
    // 6 BuildMenuAbility
    {"BuildPopup", "XTD_BuildMenu.vi", 10,
     {kStateIn, kXRef, kPoint, Out("Show Standard Items?", &XNodeBooleanTD),
      Out("PopUp Specification", &xiMenuItemArray::GetTDR)}},
    // 7 BuildMenu2Ability
    {"BuildMenu", "XTD_BuildMenu2.vi", 10,
     {kStateIn, kXRef, kPoint, kClickType, kPopupItems, Out("Menu Specification", &xiMenuItem2Array::GetTDR)}},
    // 8 BuildMenu3Ability
    {"BuildMenu3", "XTD_BuildMenu3.vi", 2,
     {kStateIn, kXRef, kPoint, kClickType, kPopupItems, Out("Menu Specification", &xiMenuItem3Array::GetTDR)}},
    // 9 CalculateFeedthroughAbility
    {"Feedsthrough", "XTD_CalculateFeedthrough.vi", 2,
     {kStateIn, kXRef, In("TermID In", &XNodeStringTD), Out("TermIDs Out", &xiStringArray::GetTDR)}},
    // 10 CanAcceptDataDragAbility
    {"CanAcceptDataDrag", "XTD_CanAcceptDataDrag.vi", 10,
     {kStateIn, kXRef, kPoint, Out("String?", &XNodeBooleanTD), Out("Path?", &XNodeBooleanTD)}},
    // 11 CanAcceptDataDrag2Ability
    {"CanAcceptDataDrag2", "XTD_CanAcceptDataDrag2.vi", 2,
     {kStateIn, kXRef, kPoint, kProjectRef, Out("String?", &XNodeBooleanTD), Out("Path?", &XNodeBooleanTD),
      Out("Project Item?", &XNodeBooleanTD)}},
    // 12 CompareAbility
    {"Compare", "XTD_Compare.vi", 2, {kStateIn, kDataIn, Out("Diffs", &xiDiffArray::GetTDR)}},
    // 13 CopyAbility
    {"Copy", "XTD_Copy.vi", 2, {kStateIn, kStateOut, kXRef, kReply}},
    // 14 GenerateCodeAbility
    {"GenerateCode", "XTD_GenerateCode.vi", 2,
     {kStateIn, kStateOut, kXRef, kTerms, kDiagram, Out("Generated Code?", &XNodeBooleanTD), kReply}},
    // 15 GetAutotoolRegionsAbility
    {"AutotoolRegions", "XTD_GetAutotoolRegions.vi", 2,
     {kStateIn, kXRef, Out("Regions", &xiAutotoolRegionArray::GetTDR)}},
    // 16 GetBoundsAbility
    {"Bounds", "XTD_GetBounds.vi", 2, {kStateIn, kXRef, Out("Bounds", &xiBounds::GetTDR)}},
    // 17 GetDataForDragAbility
    {"GetDataForDrag", "XTD_GetDataForDrag.vi", 2,
     {kStateIn, kXRef, Out("String", &XNodeStringTD), Out("Path", &XNodePathTD),
      Out("String Valid?", &XNodeBooleanTD), Out("Path Valid?", &XNodeBooleanTD)}},
    // 18 GetDisplayNameAbility
    {"DisplayName", "XTD_GetDisplayName.vi", 10, {kStateIn, Out("Name", &XNodeStringTD)}},
    // 19 GetDisplayName2Ability
    {"GetDisplayName2", "XTD_GetDisplayName2.vi", 2, {kStateIn, kXRef, Out("Name", &XNodeStringTD)}},
    // 20 GetErrorsAbility
    {"ListErrors", "XTD_GetErrors.vi", 10,
     {kStateIn, kXRef, kGenerateStrings, Out("Details", &xiStringArray::GetTDR),
      Out("Errors", &xiStringArray::GetTDR), kErrorsPresent}},
    // 21 GetErrors2Ability
    {"ListErrors2", "XTD_GetErrors2.vi", 10,
     {kStateIn, kXRef, kGenerateStrings, Out("Errors", &xiError2Array::GetTDR), kErrorsPresent}},
    // 22 GetErrors3Ability
    {"GetErrors3", "XTD_GetErrors3.vi", 2,
     {kStateIn, kXRef, kGenerateStrings, Out("Errors", &xiError3Array::GetTDR), kErrorsPresent}},
    // 23 GetGrowInfoAbility
    {"GrowInfo", "XTD_GetGrowInfo.vi", 2, {kStateIn, kXRef, Out("Grow Info", &xiGrowInfo::GetTDR)}},
    // 24 GetHelpAbility
    {"Help", "XTD_GetHelp.vi", 2,
     {kStateIn, kXRef, kPoint, Out("Standard Help Info", &xiStandardHelpInfo::GetTDR),
      Out("Detailed Help Info", &xiDetailedHelpInfo::GetTDR), Out("Subitem Help Info", &xiSubitemHelpInfo::GetTDR),
      Out("Use Detailed Help?", &XNodeBooleanTD), Out("Use Subitem Help?", &XNodeBooleanTD)}},
    // 25 GetImageAbility
    {"Image", "XTD_GetImage.vi", 2, {kStateIn, kXRef, Out("Image", &XNodePictureTD)}},
    // 26 GetTermsAbility
    {"Terms", "XTD_GetTerms.vi", 10, {kStateIn, kXRef, Out("Terms", &xiTermArray::GetTDR)}},
    // 27 GetTerms2Ability
    {"Terms2", "XTD_GetTerms2.vi", 10, {kStateIn, kXRef, Out("Terms", &xiTerm2Array::GetTDR)}},
    // 28 GetTerms3Ability
    {"GetTerms3", "XTD_GetTerms3.vi", 2, {kStateIn, kXRef, Out("Terms", &xiTerm3Array::GetTDR)}},
    // 29 InitializeAbility
    {"Initialize", "XTD_Initialize.vi", 2, {kStateOut}},
    // 30 MessageAbility
    {"Message", "XTD_Message.vi", 2, {kStateIn, kStateOut, kXRef, kMessageIn, kMessageOut, kReply}},
    // 31 MessageWithUIAbility
    {"MessageWithUI", "XTD_MessageWithUI.vi", 2, {kStateIn, kStateOut, kXRef, kMessageIn, kMessageOut, kReply}},
    // 32 MessageWithoutEffectAbility
    {"MessageWithoutEffect", "XTD_MessageWithoutEffect.vi", 2, {kStateIn, kXRef, kMessageIn, kMessageOut, kReply}},
    // 33 MessageWithUIWithoutEffectAbility
    {"MessageWithUIWithoutEffect", "XTD_MessageWithUIWithoutEffect.vi", 2,
     {kStateIn, kXRef, kMessageIn, kMessageOut, kReply}},
    // 34 ModifyCodeAbility
    {"ModifyCode", "XTD_ModifyCode.vi", 2,
     {kStateIn, kStateOut, kXRef, kTerms, kDiagram, Out("Generated Code?", &XNodeBooleanTD), kReply}},
    // 35 MutateForPreviousAbility
    {"MutateForPrevious", "XTD_MutateForPrevious.vi", 2,
     {kStateIn, kXRef, Out("Previous State", &XNodeVariantTD), Out("Previous Version", &xiLibVersion::GetTDR)}},
    // 36 OnDataDragAbility
    {"DataDrag", "XTD_OnDataDrag.vi", 10,
     {kStateIn, kStateOut, kXRef, kPoint, In("String", &XNodeStringTD), In("Path", &XNodePathTD), kReply}},
    // 37 OnDataDrag2Ability
    {"DataDrag2", "XTD_OnDataDrag2.vi", 2,
     {kStateIn, kStateOut, kXRef, kPoint, In("String", &XNodeStringTD), In("Path", &XNodePathTD), kProjectRef,
      kReply}},
    // 38 OnDoubleClickAbility
    {"DoubleClick", "XTD_OnDoubleClick.vi", 2, {kStateIn, kStateOut, kXRef, kPoint, kReply}},
    // 39 OnDropAbility
    {"RespondToDrop", "XTD_OnDrop.vi", 2, {kStateIn, kStateOut, kXRef, kReply}},
    // 40 OnFontChangeAbility
    {"OnFontChange", "XTD_OnFontChange.vi", 2, {kStateIn, kStateOut, kXRef, kReply}},
    // 41 OnOperateClickAbility
    {"OperateClick", "XTD_OnOperateClick.vi", 2, {kStateIn, kStateOut, kXRef, kPoint, kReply}},
    // 42 OnRefeeChangeAbility
    {"RefeeChanged", "XTD_OnRefeeChange.vi", 2,
     {kStateIn, kStateOut, kXRef, In("IDs", &xiStringArray::GetTDR), kReply}},
    // 43 OnResizeAbility
    {"Size", "XTD_OnResize.vi", 2, {kStateIn, kStateOut, kXRef, In("Bounds", &xiRect::GetTDR), kReply}},
    // 44 ReplaceSelfAbility
    {"ReplaceSelf", "XTD_ReplaceSelf.vi", 2,
     {kStateIn, kXRef, kTerms, kDiagram, Out("Replace Self?", &XNodeBooleanTD), kReply}},
    // 45 SaveForPreviousAbility
    {"SaveForPrevious", "XTD_SaveForPrevious.vi", 2,
     {kStateIn, kXRef, kTerms, kDiagram, Out("Succeeded?", &XNodeBooleanTD)}},
    // 46 SelectMenuAbility
    {"SelectPopup", "XTD_SelectMenu.vi", 10, {kStateIn, kStateOut, kXRef, kItemIndex, kPoint, kReply}},
    // 47 SelectMenu2Ability
    {"SelectMenu", "XTD_SelectMenu2.vi", 10, {kStateIn, kStateOut, kXRef, kItemIndex, kPoint, kClickType, kReply}},
    // 48 SelectMenu3Ability
    {"SelectMenu3", "XTD_SelectMenu3.vi", 2,
     {kStateIn, kStateOut, kXRef, kItemIndex, In("Id", &XNodeStringTD), kPoint, kClickType, kReply}},
    // 49 SpecifyInsertTermAbility
    {"SpecifyInsertTerm", "XTD_SpecifyInsertTerm.vi", 2,
     {kStateIn, kXRef, kPoint, In("Is Source?", &XNodeBooleanTD), In("Type", &XNodeVariantTD),
      Out("Term Out", &XNodeStringTD)}},
    // 50 UpdateStateAbility
    {"UpdateState", "XTD_UpdateState.vi", 10, {kStateOut, kOldState, kVersion, kIsGood, kReply}},
    // 51 UpdateState2Ability
    {"UpdateStateWithRef", "XTD_UpdateState2.vi", 2, {kStateOut, kXRef, kOldState, kVersion, kIsGood, kReply}},
};

// That is 51 - 4 + 1 = 48 rows. Only the number is checked, so two rows in the wrong order would
// still compile, and each kind would get the other's name and parameters.
static_assert(std::size(kRows) == GAbility::kLastZIdev - GAbility::kFirstZIdev + 1);

}  // namespace xnodetable
