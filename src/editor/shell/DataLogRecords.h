// The data-log record of a standard VI: the file its front panel is logged
// to and the type of the datalog refnum that writes it. Logging itself does
// nothing on this target.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class StandardVI;
struct Path_t;

inline constexpr uint32_t kDataLogFileType = 0x5A42444C;  // 'ZBDL'

struct DataLogRec {
    Path_t** path;  // not a path while no file is chosen
    uint32_t fileRefnum;
    TDR refnumType;
    UHandle handle1;
    int32_t word5;
    uint32_t word6;
    UHandle handle2;
};
using DataLogRecHandle = DataLogRec**;

// FileDialogPrompt of the VI server: the chosen path into *path. Until one
// is installed the dialog is cancelled (43), as it always is on this target.
using DataLogFileDialogFn = MgErr (*)(Path_t** start, uint32_t options, int32_t selector, unsigned char const* prompt,
                                      unsigned char const* defaultName, Path_t** chosen);
extern HookSlot<DataLogFileDialogFn> gDataLogFileDialog;

// Null when any allocation fails (nothing is left behind).
DataLogRecHandle CreateDataLogRec();
// A null handle, or one whose block is gone, is only reported.
void DisposeDataLogRec(DataLogRecHandle record);
// 0 when the record's path can be used, or the user chose a new one.
MgErr CheckDatalogPath(StandardVI* vi, int32_t alwaysAsk, int32_t forReading, int32_t extraOption, int32_t mayAsk);
MgErr VIDataLog(StandardVI* vi, int32_t);

// Fills the making and the release of standard VIs' data-log records.
void InstallDataLogRecords();
