// The start-up step of the folder, file-information, path and dialog
// primitives: their generated-code slots and posted procedures.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallFolderServices();
