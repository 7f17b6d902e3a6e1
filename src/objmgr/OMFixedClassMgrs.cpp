/*
 * Adds named classes to a fixed-kind manager, one per id.
 */
#include "objmgr/OMFixedClassMgrs.h"

#include <new>

MgErr OMKindClassMgr::AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                               unsigned char const* c) {
    // An id already present keeps its class and names; the new texts are ignored.
    if (RIDoExists(id, nullptr))
        return mgNoErr;
    OMRefHolder<OMClass> const cls(new (std::nothrow) OMClass);
    if (!cls)
        return mFullErr;
    auto text = [](unsigned char const* s) { return reinterpret_cast<char const*>(s); };
    // A null c repeats b as the third text.
    MgErr err = cls->SetInfo(id, text(a), text(b), text(c ? c : b));
    return err ? err : AddClassObject(cls.get());
}
