/*
 * Keeps one shared table, built on the first call, that callers may change.
 */
#include "project/document/ProjectFileIO.h"

ProjectFileIO& GetProjectFileIO() {
    static ProjectFileIO io;
    return io;
}
