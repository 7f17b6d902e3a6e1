#include "server/vis/app/AppLibraryNames.h"

#include "linker/base/LinkObjTypes.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkObjIterator.h"
#include "manager/text/ZBSubString.h"

MgErr GetLibraryNameList(LStrArrayHandle* var) {
    int32_t n = 0;
    for (LinkObjIterator it(kLinkObjLibrary); it.NotDone(); it.Increment())
        ++n;
    if (MgErr err = LStrArraySetSize(var, n))
        return err;
    int32_t i = 0;
    for (LinkObjIterator it(kLinkObjLibrary); it.NotDone() && i < n; it.Increment(), ++i) {
        LStr const* const name = it.Current()->Identity().GetQualifiedName();
        if (MgErr err = LStrHandleSetFromBuf(&(**var)->elt[i], name ? name->str : nullptr, name ? name->cnt : 0))
            return err;
    }
    return mgNoErr;
}
