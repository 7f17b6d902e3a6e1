// The flattened link identity at the start of a library's block, as the
// host writes it for a library download and a library attach.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/remote/download/RTDownloadRecord.h"

class LinkIdentity;
class ZBContext;

// 0 with the identity and, when end is given, the offset in the block where
// it ends; else the reader's error.
MgErr RTReadLibraryIdentity(ZBContext* context, RTBlock const& flat, LinkIdentity* id, int32_t* end = nullptr);
