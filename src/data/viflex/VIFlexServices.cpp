/*
 * Hands the packet check to the flexible data layer and the reader and writer pair to the
 * variants.
 */
#include "data/viflex/VIFlexServices.h"

#include "data/variant/ZbVariantFlexForm.h"
#include "data/viflex/VIFlexDataReader.h"
#include "data/viflex/VIFlexDataWriter.h"
#include "platform/VRQFlexData.h"

void InstallVIFlexServices() {
    ql::vrq::SetFlexPacketCheck(CheckVIFlexPacket);
    InstallZbVariantFlexForm({ReadVIFlexDataIntoZbVariant, WriteVIFlexDataOfZbVariant});
}
