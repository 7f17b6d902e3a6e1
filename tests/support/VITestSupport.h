// Standard VIs made through the VI factory for tests.
#pragma once

#include <memory>

#include "vi/VirtualInstrument.h"

// A standard VI of one name segment in the context (may be null) with the
// path (copied, may be null).
inline std::unique_ptr<VirtualInstrument> NewTestVI(unsigned char const* name, ZBContext* context = nullptr,
                                                    Path_t** path = nullptr) {
    return std::unique_ptr<VirtualInstrument>(NewVIOfType(
        VirtualInstrument::kStandardVI, LinkIdentity(name, context, path, LinkIdentity::kArchiveUnknown)));
}
