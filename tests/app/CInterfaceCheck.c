/* External code's view of the C interface: only its public header,
 * compiled as C. Returns the number of the first failed check, 0 when all
 * pass. */
#include <stddef.h>

#include "server/cintf/ZBCInterface.h"

/* Gives the definition below a prototype. Results 1 to 6 name a single check, and 100 or more
   names a table slot. */
int CInterfaceCheck(void);

/* One common type to hold routines of differing signatures. It serves only for comparing
   addresses; a call needs a cast to the real signature first. */
typedef void (*Entry)(void);

/* The slots of the current table that external code finds by name too. */
static struct {
    /* Index into the table itself, where element 0 holds the version. Numbers left out of the
       list, such as 13 or 25, are not compared. */
    int slot;
    Entry entry;
} const kNamed[] = {
    {4, (Entry)OpenAppRef},           {5, (Entry)OpenVIRefTypeDesc},        {6, (Entry)SetParamTableFlags},
    {7, (Entry)ReserveVIForCallTypeDesc}, {8, (Entry)UnReserveVI},        {9, (Entry)ZBCallEx},
    {10, (Entry)CloseAppRef},         {11, (Entry)CloseVIRef},              {12, (Entry)GetEntryPointECWrapper},
    {14, (Entry)GetAppPropertyTypeDesc}, {15, (Entry)GetVIPropertyTypeDesc}, {16, (Entry)GetAppMethParamTypeDesc},
    {17, (Entry)GetVIMethParamTypeDesc}, {18, (Entry)ZBGetAppProperty},     {19, (Entry)ZBGetVIProperty},
    {20, (Entry)ZBSetAppProperty},    {21, (Entry)ZBSetVIProperty},         {22, (Entry)AppInvokeMeth},
    {23, (Entry)VIInvokeMeth},        {24, (Entry)TypeDescNFromCPTM},       {26, (Entry)ZBAllocateArrayTypeDesc},
    {27, (Entry)ZBResizeArrayTypeDesc}, {28, (Entry)ZBArrayFirstEltTypeDesc}, {29, (Entry)ZBArrayNextEltTypeDesc},
    {30, (Entry)ZBAllocateClusterTypeDesc}, {31, (Entry)ZBDisposeCluster}, {32, (Entry)ZBClustGetFirstEltTypeDesc},
    {33, (Entry)ZBClustNextEltTypeDesc}, {39, (Entry)GetErrorString},      {40, (Entry)FileInArchiveWrapper},
    {46, (Entry)DeflateDataWrapperTypeDesc}, {47, (Entry)ConvertToZBAutoRefnumTypeDesc},
    {48, (Entry)ConvertToAXDispatchPtrTypeDesc}, {49, (Entry)OleFreeInterfaceFromCookieWrapper},
    {51, (Entry)BldDllConvertToZBDataWrapperTypeDesc}, {52, (Entry)BldDllConvertToAXVariantWrapperTypeDesc},
    {53, (Entry)BldDllConvertZBDataToQLCOMWrapperTypeDesc}, {54, (Entry)BldDllConvertQLCOMToZBDataWrapperTypeDesc},
    {55, (Entry)TSCookieToName},      {56, (Entry)TSNameToCookieTypeDesc},  {57, (Entry)TSSesnToCookieTypeDesc},
    {58, (Entry)TSCookieToSesnTypeDesc}, {59, (Entry)TSCleanCookieTypeDesc}, {61, (Entry)ZBArrayGetNthElt},
    {62, (Entry)ZBClustGetNthElt},    {63, (Entry)GetScalarTypeFromTypeDesc}, {64, (Entry)OpenVIRefByName},
    {65, (Entry)OpenVIRefByPath},
};

/* The true signatures for the calls at the end, since C leaves a call through an incompatible
   function type undefined. */
typedef MgErr (*OpenAppRefFn)(unsigned char*, int, int, ZBAppReference_t**, unsigned char*);
typedef int (*ScalarFn)(const void*);
typedef MgErr (*CloseVIRefFn)(VIReference_t**);

int CInterfaceCheck(void) {
    uintptr_t const* const table = GetCInterfaceFunctionTable();
    uintptr_t const* const first = GetCIntVIServerFuncs();
    size_t i;
    /* Starts as NULL, so the 0xFFFFFFFF expected later must have been written by the call. That
       value is compared as a number and never dereferenced; with 64-bit pointers the upper half
       has to be 0. */
    ZBAppReference_t* app = NULL;
    VIReference_t* vi = NULL;

    if (table[0] != ZB_CINT_TABLE_VERSION || first[0] != ZB_CINT_OLD_TABLE_VERSION) return 1;
    /* A mismatch in slot 9 returns 109, which cannot be confused with the small codes of the other
       checks. */
    for (i = 0; i < sizeof kNamed / sizeof kNamed[0]; ++i)
        if (table[kNamed[i].slot] != (uintptr_t)kNamed[i].entry) return 100 + kNamed[i].slot;
    /* The older table holds different routines under the same numbers: slot 5 is OpenVIRefTDP here
       but OpenVIRefTypeDesc in the current table, so the two must not be swapped. */
    if (first[5] != (uintptr_t)OpenVIRefTDP || first[7] != (uintptr_t)ReserveVIForCallTDP) return 2;
    if (first[28] != (uintptr_t)ZBArrayFirstEltTDP || first[56] != (uintptr_t)TSNameToCookie) return 3;
    /* Calls through the table as external code makes them. */
    if (((OpenAppRefFn)table[4])(NULL, 0, 0, &app, NULL) != 0 || (uintptr_t)app != 0xFFFFFFFFu) return 4;
    /* A null type descriptor has to give the catch-all scalar kind. */
    if (((ScalarFn)table[63])(NULL) != kZBScalarOther) return 5;
    /* vi is still NULL, so this closes a reference that was never opened and expects error 1. */
    if (((CloseVIRefFn)table[11])(&vi) != 1) return 6;
    return 0;
}
