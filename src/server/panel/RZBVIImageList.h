// The compiled images of VIs cached by a protocol, by the VI's qualified
// name. The list owns the image handles.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/GnrcList.h"

class VirtualInstrument;

class RZBVIImageList {
public:
    RZBVIImageList();
    // Disposes the images still held, then the list.
    virtual ~RZBVIImageList();
    RZBVIImageList(RZBVIImageList const&) = delete;
    RZBVIImageList& operator=(RZBVIImageList const&) = delete;

    // A VI that has an image already is reported and its old image disposed.
    virtual MgErr Add(VirtualInstrument* vi, UHandle image);
    virtual int32_t Remove(VirtualInstrument* vi);
    // The image, still owned by the list: 0, or 1 when the VI has none.
    virtual int32_t GetImageByVI(VirtualInstrument* vi, UHandle* image) const;

    int32_t Count() const;

private:
    struct Elt {
        unsigned char name[256];
        UHandle image;
    };
    int32_t IndexOf(unsigned char const* name) const;

    GnrcList m_list;
};
