// What the resource manager's flat interface and the reader objects look up: the object of a
// refnum, the resource of a data handle, with the stand-ins for nothing. Used under gRsrcRights.
#pragma once

#include <new>

#include "manager/format/ZBExcept.h"
#include "manager/report/MgErr.h"
#include "manager/resfile/ResChain.h"
#include "manager/resfile/ResFileMap.h"
#include "manager/resfile/ZBResFile.h"

// The file or chain of a refnum, else gNULLResFile.
ResChain& AnyOf(RsrcFile_t* refnum);
// The file of a refnum registered as a file, else gNULLResFile.
ResFile& FileOf(RsrcFile_t* refnum);
// The resource whose data is the handle, through the handle cache and then every registered
// object (a find is remembered); else gNULLResource.
Resource& GetResource(UHandle h);

// Looks a resource up by ask into *r and gives its shared data handle; mFullErr when none can
// be made.
template <typename Ask>
MgErr SharedHandleOf(Ask ask, Resource** r, UHandle* data) {
    if (MgErr err = ask(r))
        return err;
    *data = (*r)->GetSharedDSHandle();
    return *data ? mgNoErr : mFullErr;
}

// Runs f under gRsrcRights; the program exception and a lack of memory become error codes.
template <typename F>
MgErr RsrcLocked(F f) {
    RsrcLock lock;
    try {
        return f();
    } catch (ZBExcept const& e) {
        return e.err();
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}
