// Saved type lists kept as resources of a resource file: the block that
// FlattenListOfTypes writes, big-endian, stored unnamed under a type and id.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/resfile/ResourceManager.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TMTypeList.h"

// Saves the list (words and skipEmpty as for FlattenListOfTypes) and adds
// the block to the refnum's file, which then owns it. On any failure nothing
// is added and the error is returned (14 when the type already holds the id).
MgErr WriteTypeListResource(int32_t id, RsrcFile_t* refnum, uint32_t type, uint32_t version, TMTypeList const* list,
                            uint32_t const* words, int32_t skipEmpty);
// A list of the one descriptor, without words; 42 for an empty handle.
MgErr WriteTypeResource(int32_t id, RsrcFile_t* refnum, uint32_t type, uint32_t version, TDR const& td);
// The resource's block, whose bytes stay while the caller holds RsrcLock:
// the resource manager's error when it is missing, 14 when its handle does
// not hold its size.
MgErr GetTypeResourceBlock(int32_t id, RsrcFile_t* refnum, uint32_t type, UHandle* block);
// The one type of the resource, read over exactly the resource's bytes: the
// resource manager's error when it is missing, 14 when its handle does not
// hold its size, else UnFlattenOneType's result (*td unchanged on failure).
MgErr ReadTypeResource(int32_t id, RsrcFile_t* refnum, uint32_t type, uint32_t version, ZBContext* context, TDR* td);
