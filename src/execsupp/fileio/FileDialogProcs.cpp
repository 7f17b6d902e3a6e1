#include "execsupp/fileio/FileDialogs.h"

#include "execsupp/PostedProcSelector.h"

MgErr InstallFileDialogProcs() {
    struct Row {
        int32_t selector;
        char const* name;
        PostedProcFn proc;
    } static const kRows[] = {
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
    for (Row const& r : kRows)
        if (MgErr const err = InstallPostedProc(r.selector, r.name, r.proc))
            return err;
    return mgNoErr;
}
