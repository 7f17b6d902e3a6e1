// Project documents made new, opened from a file or from text already
// read, and checked against the versions this engine reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "project/document/ProjectInterfaces.h"

// A root of kind Project with "Type" "Project", a fresh ID and the oldest
// compatible version; 0x8007000E when there is no memory.
HRESULT NewProjectDocument(IzbProjectData** out);
// A root of the kind alone.
HRESULT NewProjectDocumentOfKind(_zbProjectDataType kind, IzbProjectData** out);
// 0; 1 no document; 7 no file; 8 access refused; 74 no project document;
// 1125 written by a newer engine. A document made is left in out for the
// caller to release.
MgErr OpenProjectFromPath(IzbProjectData** out, Path_t** path, int32_t autoUrlConversion);
MgErr OpenProjectFromBuffer(IzbProjectData** out, Path_t** path, char const* text, std::size_t length);
// 74 when the version cannot be read, 1125 above this engine's; an older
// document is marked dirty and accepted.
MgErr CheckProjectVersion(IzbProjectData* document);
