// Loading the start-up folder: every VI and control below a folder, in its
// subfolders and in its VI-library archives, into a context.
#pragma once

#include "manager/path/PathManager.h"

class ZBContext;

// False for a path that is not there or when any error occurred (each is
// reported, and the walk goes on with the next entry except after a failed
// listing). A file that is no archive loads nothing and answers true. A VI
// whose name is already in memory from elsewhere is reported and skipped.
bool CompileFolder(Path_t** path, ZBContext* context);

// The engine's start-up: the start-up folder is loaded with it.
void InstallCompileFolderServices();
