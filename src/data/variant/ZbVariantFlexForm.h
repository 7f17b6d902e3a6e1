// The VI flex form of a variant's contents, behind the flexible-data slots
// SetFlexDataStr and GetFlexDataStr: the VI flex layer above installs its
// reader and writer at start-up; until then both slots give 53.
#pragma once

#include <cstddef>

#include "manager/report/MgErr.h"

class IQLBlob;
class ZbVariant;

struct ZbVariantFlexForm {
    // Reads the blob of length bytes into the variant, its attributes kept
    // as keepAttributes says.
    MgErr (*read)(ZbVariant* variant, unsigned char const* blob, std::size_t length, bool keepAttributes) = nullptr;
    // Writes the variant's contents into the blob.
    MgErr (*write)(ZbVariant const* variant, IQLBlob* blob) = nullptr;
};

void InstallZbVariantFlexForm(ZbVariantFlexForm const& form);

MgErr ReadZbVariantFlexForm(ZbVariant* variant, unsigned char const* blob, std::size_t length, bool keepAttributes);
MgErr WriteZbVariantFlexForm(ZbVariant const* variant, IQLBlob* blob);
