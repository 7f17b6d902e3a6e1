// The option words of the file dialog, by selection mode (new style) or
// operation mode (old style), and the selection modes of older saved VIs
// as flag words and back.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

inline constexpr int32_t kFileDlgSelectModes = 21;
inline constexpr int32_t kFileOpenModes = 10;
// Always part of the option word.
inline constexpr uint32_t kFileDlgBaseOption = 0x400;
// New style: the single-selection dialog; without it the multi-selection one.
inline constexpr uint32_t kFileDlgSingleSelection = 0x4000;

extern uint32_t const kFileDlgOptions[kFileDlgSelectModes];
extern uint32_t const kFileOpenOptions[kFileOpenModes];
extern uint32_t const kOldSelectionModeFlags[kFileDlgSelectModes];

// The option word with the base option; 1 (reported) for a mode past the
// table.
MgErr FileDialogOptionWord(bool newStyle, uint32_t selectionMode, int32_t operationMode, uint32_t* option);

// A mode past the table converts to the flags of mode 2 (reported).
uint32_t OldSelectionModeToFlags(uint32_t mode);
// A word found in no row converts to mode 2 (reported).
uint32_t FlagsToOldSelectionMode(uint32_t flags);
