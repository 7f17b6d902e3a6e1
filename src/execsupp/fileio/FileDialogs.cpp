/*
 * Carries out the posted dialog and menu requests. Each procedure receives a posted block, views
 * it as its own parameter block, and stores its outcome only while the block's record is still
 * valid. Nothing is displayed locally: file dialogs end as cancelled and alerts as unanswered.
 * Alerts may instead go to a remote panel, in which case the procedure returns 1 and the answer
 * comes later; a return of 0 means it is done.
 */
#include "execsupp/fileio/FileDialogs.h"

#include "context/dirchain/ShellServices.h"
#include "exec/sync/PostedProc.h"
#include "execsupp/fileio/FileDialogOptions.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/PascalText.h"
#include "execsupp/fileio/RemotePanelDialogs.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/FileManager.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

HookSlot<RemotePanelFileDialogRefusal> gRemotePanelFileDialogRefusal("FileDialogs.remotePanelRefusal");

namespace {

constexpr char kFile[] = "execsupp/FileDialogs";
constexpr int32_t kConvertDatalogDialog = 0;
constexpr int32_t kConvertQuestionEntry = 8;
constexpr int32_t kConvertButtonsEntry = 12;
// A Pascal string: the first byte is the length, octal 24 for the 20 letters that follow, and must
// change with the name.
constexpr unsigned char kSilentConvertKey[] = "\024silentDatalogConvert";
// The alert kinds and the centred position an alert is shown with.
constexpr uint32_t kAlertKind = 48;
constexpr uint32_t kKnownAlertKind = 53;
constexpr uint32_t kAlertCentred = 32767;

// File dialog modes of FPFilePathUseDialogEventProc.
constexpr int32_t kModeNewFile = 2;
constexpr int32_t kModeExistingFile = 5;
constexpr int32_t kModeExistingFile2 = 6;
constexpr int32_t kModeNewFileOrFolder = 8;

// The block may have lost its record by the time a dialog ends, so this is asked again just before
// a result is stored.
bool StillValid(ExecPostedProcPB const* block) { return block && ExecPostedProcPBIsValid(block->record); }

// Entry index of the engine's string list; empty when it cannot be read.
void ListText(int32_t list, int32_t index, unsigned char* out) {
    // An empty string is how callers see that a text is missing. It is set again after a failed
    // read, which may have left something in out.
    out[0] = 0;
    RsrcFile_t* const file = ShellAppResFile();
    if (!file || RGetIndString(file, out, list, index) != mgNoErr)
        out[0] = 0;
}

// No dialog can be shown here: every one is cancelled.
MgErr ShowFileDialog(FileDialogRequest const&, Path_t**) { return cancelErr; }

// Nor an alert: no one presses a button.
int32_t ShowAlert(unsigned char const*, unsigned char const*, unsigned char const*) { return 0; }

// A client that controls the VI's panel could not answer the dialog.
bool RefusedForRemotePanel(ExecPostedProcPB const* block) {
    // The hook is loaded once so that the test and the call use the same function. With no hook,
    // or no data space to ask about, nothing is refused.
    RemotePanelFileDialogRefusal const refused = gRemotePanelFileDialogRefusal.load();
    return refused && block->element && block->element->ds && refused(block->element->ds);
}

// Refusal comes first, before the block's outputs are cleared or anything is allocated. The
// request frees its own start path on each way out.
MgErr RunFileDialog(FPDialogPB* pb) {
    if (RefusedForRemotePanel(&pb->header))
        return cancelErr;
    FileDialogRequest request;
    if (MgErr err = PrepareFileDialog(pb, &request))
        return err;
    Path_t** chosen = FNotAPath(nullptr);
    if (!chosen)
        return mFullErr;
    // The VI's debugging client hears of the dialog around it.
    TellDebuggerOfFileDialog(&pb->header, true);
    // No return may be put between the two debugger calls, or the client would not hear that the
    // dialog ended.
    MgErr const err = ShowFileDialog(request, chosen);
    TellDebuggerOfFileDialog(&pb->header, false);
    FDestroyPath(&chosen);
    return err;
}

// Settles the request from the block's path where it can, and runs the dialog only when there is
// no valid path.
MgErr PathUse(FPDialogPB* pb) {
    if (!pb->outPath) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "FPFilePathUseDialogEventProc: pb->outPath isn't allocated, workaround will leak memory.";
        // The block's owner disposes of it with the block's other outputs.
        if (!(pb->outPath = FNotAPath(nullptr)))
            return mFullErr;
    }
    if (!pb->path || !FIsAPath(pb->path))
        return RunFileDialog(pb);
    int32_t const kind = FExists(pb->path);
    int32_t const mode = pb->operationMode;
    // The outcome depends on mode and on what exists: modes 5 and 6 give cancelErr for a file,
    // mode 8 gives cancelErr for anything that exists, and mode 2 gives kFPDuplicatePathErr for
    // the same. In the remaining cases the path is copied to outPath.
    if ((mode == kModeExistingFile || mode == kModeExistingFile2) && kind == kFFile)
        return cancelErr;
    if (mode == kModeNewFileOrFolder && kind != kFNothing)
        return cancelErr;
    if (mode == kModeNewFile && kind != kFNothing)
        return kFPDuplicatePathErr;
    return FPathCpy(pb->outPath, pb->path) == mgNoErr ? MgErr{mgNoErr} : MgErr{mFullErr};
}

// The cast relies on the posted block being the first member of FPDialogPB. The error is passed on
// through the block; the return value says only that the procedure is finished.
int32_t FileDialogProc(ExecPostedProcPB* block, MgErr (*run)(FPDialogPB*)) {
    auto* const pb = reinterpret_cast<FPDialogPB*>(block);
    MgErr const err = run(pb);
    if (StillValid(block))
        pb->error = err;
    return 0;
}

int32_t AlertProc(ExecPostedProcPB* block, bool twoButtons) {
    auto* const pb = reinterpret_cast<FPAlertPB*>(block);
    unsigned char label1[256];
    unsigned char label2[256];
    // The 256-byte buffers hold the longest Pascal string, a length byte and 255 characters;
    // longer labels are cut.
    LHStrToPStrCut(pb->button1, label1);
    LHStrToPStrCut(twoButtons ? pb->button2 : nullptr, label2);
    RemotePanelDialog const remote{twoButtons ? RemotePanelDialogKind::kTwoButtons : RemotePanelDialogKind::kOneButton,
                                   pb->message, label1, twoButtons ? label2 : nullptr,
                                   kAlertKind, kAlertCentred, kAlertCentred};
    // The remote panel takes pb->pending to track the question. Returning 1 leaves the result
    // unwritten until its answer arrives.
    if (ShownOnRemotePanel(block, remote, &pb->pending))
        return 1;
    int32_t const answer = ShowAlert(pb->message, label1, twoButtons ? label2 : nullptr);
    // Only the two-button alert has a result, and the caller may leave it out. An unanswered alert
    // counts as 0.
    if (twoButtons && StillValid(block) && pb->result)
        *pb->result = answer > 0 ? 1 : 0;
    return 0;
}

// The datalog conversion question: yes without asking when the key says
// so; no when its texts cannot be read; else asked on the remote panel
// (1: the answer comes later) or here.
int32_t AskConvert(FPKnownNBDialogPB* pb, int32_t* answer) {
    *answer = 0;
    if (CfgGetBool(kSilentConvertKey, false)) {
        *answer = 1;
        return 0;
    }
    unsigned char format[256];
    unsigned char buttons[256];
    ListText(kKnownDialogTexts, kConvertQuestionEntry, format);
    ListText(kKnownDialogTexts, kConvertButtonsEntry, buttons);
    // The question is never put with a missing text or button; the answer stays 0, which means no
    // conversion.
    if (!format[0] || !buttons[0])
        return 0;
    unsigned char question[256];
    PPrintfp(question, format, pb->path);
    RemotePanelDialog const remote{RemotePanelDialogKind::kKnown, question, buttons, nullptr,
                                   kKnownAlertKind, kAlertCentred, kAlertCentred};
    if (ShownOnRemotePanel(&pb->header, remote, &pb->pending))
        return 1;
    *answer = ShowAlert(question, buttons, nullptr);
    return 0;
}

// Shared by the four menu procedures, which all report mgNotSupported and finish at once.
int32_t MenuProc(ExecPostedProcPB* block) {
    if (StillValid(block))
        reinterpret_cast<FPMenuPB*>(block)->error = mgNotSupported;
    return 0;
}

}  // namespace

FileDialogRequest::~FileDialogRequest() {
    FDestroyPath(&start);
}

// Checks the modes first, so a bad one leaves the block as it was. It then clears the old results
// and fills the request; after a failure the request can still be destroyed normally.
MgErr PrepareFileDialog(FPDialogPB* pb, FileDialogRequest* request) {
    bool const newStyle = pb->newStyle != 0;
    if (MgErr err = FileDialogOptionWord(newStyle, pb->selectionMode, pb->operationMode, &request->option))
        return err;
    request->single = !newStyle || (request->option & kFileDlgSingleSelection) != 0;
    // A single selection starts from not-a-path, so a cancelled dialog does not leave an earlier
    // choice in outPath.
    if (request->single && pb->outPath)
        FNotAPath(pb->outPath);
    pb->resultFlag = 0;
    pb->error = 0;
    if (pb->path && !FIsAPathOrNotAPath(pb->path))
        return mgArgErr;
    request->start = pb->path;
    // Start begins as the block's own path and must be replaced, since the request's destructor
    // frees it. If that fails it is set to null, or the destructor would free a path that belongs
    // to the block.
    if (pb->path ? FPathToPath(&request->start) != mgNoErr : !(request->start = FNotAPath(nullptr))) {
        request->start = nullptr;
        return mFullErr;
    }
    for (int32_t i = 0; i < 4; ++i)
        LHStrToPStrCut(pb->text[i], request->text[i]);
    // The block's own text wins over the string lists. For the text by selection mode the entry is
    // the mode plus 1, so mode 0 takes entry 1; a defaultIndex of 0 looks nothing up.
    if (pb->text5)
        LHStrToPStrCut(pb->text5, request->text[4]);
    else if (pb->defaultIndex == kFileDlgTextBySelectMode)
        ListText(kFileDlgSelectModeTexts, pb->selectionMode + 1, request->text[4]);
    else if (pb->defaultIndex)
        ListText(kFileDlgDefaultTexts, pb->defaultIndex, request->text[4]);
    request->typeMap = pb->typeMap;
    request->typeIndex = pb->typeIndex;
    return mgNoErr;
}

// Goes to the dialog even when the block has a path, which then serves as its start.
extern "C" int32_t FPDialogEventProc(ExecPostedProcPB* block) {
    return FileDialogProc(block, RunFileDialog);
}

extern "C" int32_t FPFilePathUseDialogEventProc(ExecPostedProcPB* block) {
    return FileDialogProc(block, PathUse);
}

extern "C" int32_t OneButtonDialogEventProc(ExecPostedProcPB* block) {
    return AlertProc(block, false);
}

extern "C" int32_t TwoButtonDialogEventProc(ExecPostedProcPB* block) {
    return AlertProc(block, true);
}

extern "C" int32_t KnownNBDialogEventProc(ExecPostedProcPB* block) {
    auto* const pb = reinterpret_cast<FPKnownNBDialogPB*>(block);
    // An unknown dialog number is reported and finished with button left as it was.
    if (pb->dialog != kConvertDatalogDialog) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "unknown dialog " << pb->dialog;
        return 0;
    }
    int32_t answer = 0;
    // The question is now with the remote panel, so button must not be written yet.
    if (AskConvert(pb, &answer) != 0)
        return 1;
    if (StillValid(block))
        pb->button = answer;
    return 0;
}

extern "C" int32_t EnableMenuTrackingEventProc(ExecPostedProcPB* block) {
    return MenuProc(block);
}

extern "C" int32_t InsertMenuItemEventProc(ExecPostedProcPB* block) {
    return MenuProc(block);
}

extern "C" int32_t DeleteMenuItemEventProc(ExecPostedProcPB* block) {
    return MenuProc(block);
}

extern "C" int32_t SetMenuItemInfoEventProc(ExecPostedProcPB* block) {
    return MenuProc(block);
}
