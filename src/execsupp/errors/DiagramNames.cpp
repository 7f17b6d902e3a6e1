#include "execsupp/errors/DiagramNames.h"

#include <cstring>

#include "context/dirchain/ShellServices.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/errors";
constexpr uint32_t kDataNameType = 0x444E6D23;  // 'DNm#'

MgErr DataName(RsrcFile_t* file, int32_t listId, int32_t index, PStr out) {
    ConstPStr name = nullptr;
    MgErr const err = RGetIndStringPtr(file, &name, listId, index, kDataNameType);
    if (err != mgNoErr || !name) {
        out[0] = 0;
        return err != mgNoErr ? err : MgErr{mgArgErr};
    }
    std::memcpy(out, name, size_t(name[0]) + 1);
    return mgNoErr;
}

MgErr BothNames(RsrcFile_t* file, int32_t listId, int32_t index, PStr out) {
    unsigned char user[256];
    unsigned char data[256];
    MgErr const userErr = RGetIndString(file, user, listId, index);
    MgErr const dataErr = DataName(file, listId, index, data);
    if (userErr != mgNoErr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "GetDiagramNameString(" << listId << ", " << index << "): no user name!";
        PStrCpy(out, reinterpret_cast<ConstPStr>("\003???"));
        return userErr;
    }
    if (dataErr != mgNoErr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "GetDiagramNameString(" << listId << ", " << index << "): no data name!";
        PStrCpy(out, user);
        return mgNoErr;
    }
    if (PStrCmp(user, data) == 0) {
        PStrCpy(out, user);
        return mgNoErr;
    }
    PPrintf(out, reinterpret_cast<unsigned char const*>("%p\n[%p]"), user, data);
    return mgNoErr;
}

}  // namespace

MgErr GetDiagramNameString(RsrcFile_t* file, int32_t listId, int32_t index, PStr out, int32_t which) {
    if (!out)
        return mgArgErr;
    out[0] = 0;
    switch (which) {
    case 1:
        return RGetIndString(file, out, listId, index);
    case 0: {
        if (DataName(file, listId, index, out) == mgNoErr)
            return mgNoErr;
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "Missing data name 'DNm#'(" << listId << ")[" << index << "]";
        return RGetIndString(file, out, listId, index);
    }
    case 2:
        return BothNames(file, listId, index, out);
    default:
        return mgNoErr;
    }
}

MgErr GetAppDiagramNameString(int32_t listId, int32_t index, PStr out, int32_t which) {
    return GetDiagramNameString(ShellAppResFile(), listId, index, out, which);
}

MgErr GetAppString(int32_t listId, int32_t index, PStr out) {
    return GetAppDiagramNameString(listId, index, out, 1);
}
