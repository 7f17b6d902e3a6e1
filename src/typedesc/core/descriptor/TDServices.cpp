/*
 * Holds the one table of hooks through which descriptor operations reach the layers above them,
 * and reports which hooks are still empty. Installers and users share the same table through
 * GetTDServices, with no lock around its entries, so the filling has to be finished before
 * descriptor operations read it. EmptyTDServices only reads the table and can be called after
 * start-up to check the installation.
 */
#include "typedesc/core/descriptor/TDServices.h"

#include "manager/report/HookCensus.h"

// The table is built on the first call, so code that runs during static initialisation can already
// install into it. The language makes that first construction thread-safe, but not later writes to
// the entries.
TDServices& GetTDServices() {
    static TDServices s_services;
    return s_services;
}

// The list is kept by hand in the order of the struct: a hook added to TDServices needs a line
// here too, or its absence goes unreported. A reported name need not mean a failure, since some
// hooks have a fallback; copyLStrRun, for one, gives way to copyLStr.
HookNames EmptyTDServices() {
    TDServices const& table = GetTDServices();
    HookCensus census("TDServices");
    ZB_HOOK_ENTRY(census, table, storeIntoVariant);
    ZB_HOOK_ENTRY(census, table, convertDynamicData);
    ZB_HOOK_ENTRY(census, table, registerUserDefinedSession);
    ZB_HOOK_ENTRY(census, table, oldFlatTDSizeChange);
    ZB_HOOK_ENTRY(census, table, mutateOldFlatTD);
    ZB_HOOK_ENTRY(census, table, findTypedefPath);
    ZB_HOOK_ENTRY(census, table, builtInTD);
    ZB_HOOK_ENTRY(census, table, eventToEventTypeEnum);
    ZB_HOOK_ENTRY(census, table, variantType);
    ZB_HOOK_ENTRY(census, table, setVariantType);
    ZB_HOOK_ENTRY(census, table, cookieToSession);
    ZB_HOOK_ENTRY(census, table, copyRefObjName);
    ZB_HOOK_ENTRY(census, table, flatRIDoSize);
    ZB_HOOK_ENTRY(census, table, setPreviousVersion);
    ZB_HOOK_ENTRY(census, table, mutateRIDoBefore80);
    ZB_HOOK_ENTRY(census, table, codeGenAlignMode);
    ZB_HOOK_ENTRY(census, table, copyLStr);
    ZB_HOOK_ENTRY(census, table, copyLStrRun);
    ZB_HOOK_ENTRY(census, table, copyBndFixString);
    ZB_HOOK_ENTRY(census, table, copySString);
    ZB_HOOK_ENTRY(census, table, copySBndFixString);
    ZB_HOOK_ENTRY(census, table, copyPath);
    ZB_HOOK_ENTRY(census, table, findRefnumByName);
    ZB_HOOK_ENTRY(census, table, notifierStatus);
    ZB_HOOK_ENTRY(census, table, queueStatus);
    ZB_HOOK_ENTRY(census, table, zbObjClassIsA);
    ZB_HOOK_ENTRY(census, table, zbObjClassHasInfo);
    ZB_HOOK_ENTRY(census, table, zbObjInfoIsControl);
    ZB_HOOK_ENTRY(census, table, isNonProjectZBObjClass);
    ZB_HOOK_ENTRY(census, table, ridoIsParent);
    ZB_HOOK_ENTRY(census, table, ridoGetParent);
    ZB_HOOK_ENTRY(census, table, ridoUserDefinedClassKind);
    ZB_HOOK_ENTRY(census, table, ridoUserDefinedClassesRelated);
    ZB_HOOK_ENTRY(census, table, isUDClassFlagged);
    ZB_HOOK_ENTRY(census, table, isParentRefnumClass);
    ZB_HOOK_ENTRY(census, table, unflattenRefnum);
    // strictVariants, which stands before this entry in the struct, is left out because it is a
    // preference, and false is a valid setting for it.
    ZB_HOOK_ENTRY(census, table, variantCreate);
    ZB_HOOK_ENTRY(census, table, variantDestroy);
    ZB_HOOK_ENTRY(census, table, variantSetToEmpty);
    ZB_HOOK_ENTRY(census, table, variantCopy);
    ZB_HOOK_ENTRY(census, table, unflattenVariant);
    ZB_HOOK_ENTRY(census, table, getVariantData);
    ZB_HOOK_ENTRY(census, table, variantReleaseContents);
    ZB_HOOK_ENTRY(census, table, variantByteSize);
    ZB_HOOK_ENTRY(census, table, variantCompare);
    ZB_HOOK_ENTRY(census, table, measureDataClass);
    ZB_HOOK_ENTRY(census, table, inflateDefMeasureData);
    ZB_HOOK_ENTRY(census, table, measureDataShape);
    ZB_HOOK_ENTRY(census, table, copyConvertMeasureData);
    ZB_HOOK_ENTRY(census, table, oleVariantInflateDefData);
    ZB_HOOK_ENTRY(census, table, oleVariantDeflateData);
    ZB_HOOK_ENTRY(census, table, oleVariantShrinkData);
    ZB_HOOK_ENTRY(census, table, unflattenOleVariant);
    ZB_HOOK_ENTRY(census, table, oleVariantCopy);
    ZB_HOOK_ENTRY(census, table, convertOleVariantData);
    ZB_HOOK_ENTRY(census, table, oleVariantFlatten);
    ZB_HOOK_ENTRY(census, table, autoRIDoKindCmp);
    // This entry points at a table of its own; the entries inside that table are not listed here.
    ZB_HOOK_ENTRY(census, table, dotNetNames);
    return census.Take();
}
