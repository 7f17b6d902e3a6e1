/*
 * Registers the dialog and menu event procedures with InstallPostedProcs, each under a number and
 * a name. The numbers have gaps, so a row's place does not give its number; the static table
 * outlives the call.
 */
#include "execsupp/fileio/FileDialogs.h"

#include "execsupp/PostedProcSelector.h"

MgErr InstallFileDialogProcs() {
    static PostedProcRow const kRows[] = {
        {0, "FPDialogEventProc", FPDialogEventProc},
        {1, "OneButtonDialogEventProc", OneButtonDialogEventProc},
        {2, "TwoButtonDialogEventProc", TwoButtonDialogEventProc},
        {8, "KnownNBDialogEventProc", KnownNBDialogEventProc},
        {13, "FPFilePathUseDialogEventProc", FPFilePathUseDialogEventProc},
        {14, "EnableMenuTrackingEventProc", EnableMenuTrackingEventProc},
        {15, "InsertMenuItemEventProc", InsertMenuItemEventProc},
        {16, "DeleteMenuItemEventProc", DeleteMenuItemEventProc},
        {17, "SetMenuItemInfoEventProc", SetMenuItemInfoEventProc},
    };
    return InstallPostedProcs(kRows);
}
