/*
 * Lets C callers exchange variants for raw packets by wrapping the packet pointer in a blob that
 * does not dispose of it.
 */
#include "data/VIFlexExports.h"

#include "data/CQLLBlob.h"
#include "data/VIFlexDataReader.h"
#include "data/VIFlexDataWriter.h"

extern "C" {

MgErr VRQFlexToZbVar(unsigned char const* packet, int32_t length, ZbVariant* variant) {
    if (!packet || length < 0 || !variant)
        return mgArgErr;
    CQLLBlobNoDispose blob(const_cast<unsigned char*>(packet), length);
    return SetFlexDataStr(variant, &blob);
}

MgErr ZbVarToVRQFlex(ZbVariant const* variant, UPtr* packet, int32_t* length) {
    if (!packet || !length)
        return mgArgErr;
    *packet = nullptr;
    *length = 0;
    CQLLBlobNoDispose blob;
    MgErr const err = GetFlexDataStr(variant, &blob);
    if (err) {
        // The blob does not free its block, so a partly written packet has to be freed here; the
        // caller is left with null and 0.
        DSDisposePtr(blob.GetWritePtr());
        return err;
    }
    *packet = blob.GetWritePtr();
    *length = blob.GetSize();
    return mgNoErr;
}

}  // extern "C"
