#include "server/remote/paneldata/RTVIImage.h"

#include "context/app/ContextServices.h"
#include "linker/base/LoadState.h"
#include "manager/files/FileManager.h"
#include "manager/report/FourCharCode.h"
#include "vi/VirtualInstrument.h"

namespace {

// The whole file of the path in a new handle.
MgErr ReadFileImage(Path_t** path, UHandle* image) {
    File fd = nullptr;
    if (MgErr const err = FMOpen(&fd, path, openReadOnly, denyNeither))
        return err;
    int32_t size = 0;
    MgErr err = FGetEOF(fd, &size);
    UHandle h = err ? nullptr : DSNewHandle(static_cast<uint32_t>(size > 0 ? size : 0));
    if (!err && !h)
        err = mFullErr;
    int32_t actual = 0;
    if (!err && size > 0)
        err = FMRead(fd, size, &actual, *h);
    FMClose(fd);
    if (!err && actual != size)
        err = bogusError;
    if (err) {
        DSDisposeHandle(h);
        return err;
    }
    *image = h;
    return mgNoErr;
}

// Keeps the unattended flag set while an image is read.
class UnattendedScope {
public:
    UnattendedScope() : m_saved(gUnattended) { gUnattended = 1; }
    ~UnattendedScope() { gUnattended = m_saved; }
    UnattendedScope(UnattendedScope const&) = delete;
    UnattendedScope& operator=(UnattendedScope const&) = delete;

private:
    int32_t m_saved;
};

}  // namespace

MgErr GetVIImage(VirtualInstrument* vi, int32_t* mustDispose, int32_t* size, UHandle* image) {
    *mustDispose = 0;
    *size = 0;
    *image = nullptr;
    if (!vi || !vi->GetVIPath())
        return mgArgErr;
    UnattendedScope const unattended;
    MgErr const err = ReadFileImage(vi->GetVIPath(), image);
    if (err)
        return err;
    *mustDispose = 1;
    *size = DSGetHandleSize(*image);
    return mgNoErr;
}

namespace rtvi {

MgErr GetVIImageForCodeID(VirtualInstrument* vi, int32_t* mustDispose, int32_t* size, UHandle* image,
                          uint32_t codeType, ZBContext* codeContext) {
    *mustDispose = 0;
    *size = 0;
    *image = nullptr;
    if (codeType == kZBProcessorCode)
        return GetVIImage(vi, mustDispose, size, image);
    // Images compiled for another processor are looked up in the code
    // context; none is kept on this target.
    return codeContext ? mgNoErr : mgArgErr;
}

}  // namespace rtvi

void InstallVIImageServices() {
    GetContextServices().flattenVIForCodeID = [](VirtualInstrument* vi, int32_t, int32_t* size, UHandle* bytes,
                                                 bool* copy, uint32_t codeID, ContextDeploymentRecord*) {
        int32_t mustDispose = 0;
        MgErr const err = rtvi::GetVIImageForCodeID(vi, &mustDispose, size, bytes, codeID, nullptr);
        *copy = mustDispose != 0;
        return err;
    };
}
