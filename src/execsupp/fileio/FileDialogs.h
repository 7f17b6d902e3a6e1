// The dialog and menu procedures that execution threads post to the
// user-interface thread. No dialog can be shown on this target: the file
// dialog answers 43 (cancelled) at once for a VI whose panel a remote-panel
// client controls, and otherwise after checking its inputs and setting its
// outputs, an alert goes to the remote-panel client that controls the VI's
// panel (the procedure answers 1 and the client's answer finishes the
// block) or else is answered by no one (0), and the run-time menus are not
// supported (53 in the block). A block is written only while it still
// belongs to a live call.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/path/PathManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"

// String lists of the engine's resource file.
inline constexpr int32_t kFileDlgDefaultTexts = 8090;
inline constexpr int32_t kFileDlgSelectModeTexts = 8096;
inline constexpr int32_t kKnownDialogTexts = 701;
// The default index that takes its text by selection mode.
inline constexpr int16_t kFileDlgTextBySelectMode = 4;

// The file dialogs' block.
struct FPDialogPB {
    ExecPostedProcPB header;
    Path_t** path;        // start or given path, or null
    Path_t** outPath;     // or null
    LStrHandle text[4];   // or null
    DSTM const* typeMap;  // datalog filter, or null
    int32_t typeIndex;
    LStrHandle text5;     // or null
    uint16_t selectionMode;  // new style
    int16_t defaultIndex;    // of text 5
    int32_t resultFlag;      // the chosen path is usable
    int32_t error;
    int32_t newStyle;
    int32_t operationMode;   // old style
};

// The one- and two-button alerts' block.
struct FPAlertPB {
    ExecPostedProcPB header;
    unsigned char const* message;  // a Pascal string
    LStrHandle button1;
    LStrHandle button2;            // two buttons only
    uint8_t* result;               // two buttons: the first was pressed; or null
    int32_t button;
    uintptr_t pending;             // a request answered later, 0 when none
};

// The known dialogs' block: dialog 0 asks whether the datalog at the path
// is converted (button 1) or not (0).
struct FPKnownNBDialogPB {
    ExecPostedProcPB header;
    int32_t dialog;
    Path_t** path;
    uint8_t* result;
    int32_t button;
    uintptr_t pending;
};

// The run-time menus' block, whose error sits where the VI-server
// procedures keep their result.
struct FPMenuPB {
    ExecPostedProcPB header;
    uintptr_t pending;
    uintptr_t reserved;
    int32_t error;
};

// What the file dialog would be shown with.
struct FileDialogRequest {
    uint32_t option = 0;
    bool single = true;
    Path_t** start = nullptr;  // owned
    unsigned char text[5][256] = {};
    DSTM const* typeMap = nullptr;
    int32_t typeIndex = 0;

    FileDialogRequest() = default;
    ~FileDialogRequest();
    FileDialogRequest(FileDialogRequest const&) = delete;
    FileDialogRequest& operator=(FileDialogRequest const&) = delete;
};

// Whether a file dialog of the data space's VI is refused without being
// shown: a remote-panel client controls the panel of the VI or of a caller,
// and no debugging client controls the VI. The front-panel protocol
// installs it at start-up; until then no dialog is refused so.
using RemotePanelFileDialogRefusal = bool (*)(DSHeader* ds);
extern HookSlot<RemotePanelFileDialogRefusal> gRemotePanelFileDialogRefusal;

// Checks the block and prepares the request; clears the result flag, the
// error and, for a single selection, the output path. 1 for a bad mode or
// start path, 2 when memory fails.
MgErr PrepareFileDialog(FPDialogPB* pb, FileDialogRequest* request);

extern "C" {

int32_t FPDialogEventProc(ExecPostedProcPB* block);
int32_t FPFilePathUseDialogEventProc(ExecPostedProcPB* block);
int32_t OneButtonDialogEventProc(ExecPostedProcPB* block);
int32_t TwoButtonDialogEventProc(ExecPostedProcPB* block);
int32_t KnownNBDialogEventProc(ExecPostedProcPB* block);
int32_t EnableMenuTrackingEventProc(ExecPostedProcPB* block);
int32_t InsertMenuItemEventProc(ExecPostedProcPB* block);
int32_t DeleteMenuItemEventProc(ExecPostedProcPB* block);
int32_t SetMenuItemInfoEventProc(ExecPostedProcPB* block);

}  // extern "C"

// Installs them as the rows of their selectors.
MgErr InstallFileDialogProcs();
