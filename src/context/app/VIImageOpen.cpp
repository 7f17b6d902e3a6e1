// The opening of a VI from the image of its resource file that a client
// sends: found in memory when it is there, else loaded from a copy of the
// image.
#include <cstring>

#include "context/app/ContextServices.h"
#include "context/app/VIImages.h"
#include "context/app/ZBContext.h"
#include "manager/path/PathManager.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"

namespace {

constexpr uint32_t kVIKind = FourCharCode("VI* ");

}  // namespace

MgErr OpenVIFromImage(ZBContext* context, UHandle image, int32_t* loadFlags, Path_t** path, uint32_t* viRef,
                      VirtualInstrument** viOut) {
    const int32_t imageSize = image ? DSGetHandleSize(image) : 0;
    if (imageSize <= 0)
        return mgArgErr;
    unsigned char name[256] = {};
    if (MgErr err = FNamePtr(path, name))
        return err;
    const VIIdentityRef identity{name, context, FDepth(path) >= 2 ? path : nullptr, 2};
    if (viRef)
        *viRef = 0;
    if (viOut)
        *viOut = nullptr;
    ContextServices const& s = GetContextServices();
    VirtualInstrument* vi = s.findRealVIByIdentity ? s.findRealVIByIdentity(&identity) : nullptr;
    MgErr err = mgNoErr;
    if (!vi) {
        UHandle copy = DSNewHandle(static_cast<uint32_t>(imageSize));
        if (!copy)
            return mFullErr;
        std::memcpy(*copy, *image, static_cast<std::size_t>(imageSize));
        RsrcFile_t* file = nullptr;
        err = ROpenFileRefnum(nullptr, 1, &file, nullptr, nullptr, copy);
        if (err != mgNoErr) {
            DSDisposeHandle(copy);
            return err;
        }
        int32_t flags = kImageLoadFlags;
        if (loadFlags)
            flags = *loadFlags |= kImageLoadFlags;
        err = s.findOrLoadVIByPath ? s.findOrLoadVIByPath(&identity, kVIKind, flags, &vi, file) : MgErr{fnfErr};
        if (err != mgNoErr) {
            vi = nullptr;
            RCloseFile(file);
        } else if (s.closeLoadResFile) {
            s.closeLoadResFile(vi, file);
        } else {
            RCloseFile(file);
        }
    }
    if (vi) {
        if (viRef)
            err = context && s.newVIRef ? s.newVIRef(vi, &context->App(), viRef, nullptr) : MgErr{mgNotSupported};
        if (viOut)
            *viOut = vi;
    } else if (err == mgNoErr) {
        err = fnfErr;
    }
    return err;
}
