/*
 * Keeps one image handle per VI, keyed by the VI's qualified name rather than its address. The
 * name is read afresh at each call, so a VI renamed after Add is no longer found under its old
 * entry. The list owns the stored handles and disposes of them on removal, replacement or
 * destruction.
 */
#include "server/panel/RZBVIImageList.h"

#include <algorithm>
#include <cstring>

#include "manager/report/DebugStream.h"
#include "manager/report/LStr.h"
#include "manager/text/ZbString.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

char const kSource[] = "server/panel/RZBVIImageList";
constexpr int32_t kGrow = 4;

// The VI's qualified name as a Pascal string (cut at 255 bytes).
void QualifiedName(VirtualInstrument* vi, unsigned char (&out)[256]) {
    // A VI that is null or has no name gets the empty string as its key, so all such VIs share one
    // entry.
    out[0] = 0;
    LStr const* const name = vi ? vi->Identity().GetQualifiedName() : nullptr;
    if (!name || name->cnt <= 0)
        return;
    // A 300-byte name is cut to 255, which with the length byte fills the 256-byte buffer exactly.
    // Names that agree in their first 255 bytes count as the same VI.
    int32_t const n = std::min<int32_t>(name->cnt, 255);
    std::memcpy(out + 1, name->str, static_cast<size_t>(n));
    out[0] = static_cast<unsigned char>(n);
}

}  // namespace

RZBVIImageList::RZBVIImageList() : m_list(NewGenericList(0, sizeof(Elt))) {}

RZBVIImageList::~RZBVIImageList() {
    // The images go first, since their handles can be reached only through the list.
    for (int32_t i = 0, n = Count(); i < n; ++i)
        DSSafeDisposeHandle(static_cast<Elt*>(GenericListEltPtr(m_list, sizeof(Elt), i))->image);
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_list));
}

int32_t RZBVIImageList::Count() const {
    return m_list ? GenericListNElts(m_list, sizeof(Elt)) : 0;
}

int32_t RZBVIImageList::IndexOf(unsigned char const* name) const {
    for (int32_t i = 0, n = Count(); i < n; ++i)
        if (PStrCmp(static_cast<Elt const*>(GenericListEltPtr(m_list, sizeof(Elt), i))->name, name) == 0)
            return i;
    return -1;
}

MgErr RZBVIImageList::Add(VirtualInstrument* vi, UHandle image) {
    if (!m_list)
        m_list = NewGenericList(0, sizeof(Elt));
    if (!m_list)
        return mFullErr;
    Elt e{};
    QualifiedName(vi, e.name);
    if (IndexOf(e.name) >= 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "RZBVIImageList::Add: book keeping problem";
        // The older entry and its image are dropped, which keeps names unique for IndexOf.
        Remove(vi);
    }
    e.image = image;
    // The handle itself is stored, not a copy of the image. On mFullErr the list has not taken it.
    return GenericListInsert(m_list, &e, sizeof(Elt), kGrow, kListEnd) == 0 ? MgErr{mgNoErr} : MgErr{mFullErr};
}

int32_t RZBVIImageList::Remove(VirtualInstrument* vi) {
    unsigned char name[256];
    QualifiedName(vi, name);
    int32_t const i = IndexOf(name);
    Elt e{};
    // The deletion copies the element into e, which keeps the image handle reachable for disposal.
    if (i < 0 || !GenericListDelete(m_list, &e, sizeof(Elt), i))
        return 1;
    DSSafeDisposeHandle(e.image);
    return 0;
}

int32_t RZBVIImageList::GetImageByVI(VirtualInstrument* vi, UHandle* image) const {
    unsigned char name[256];
    QualifiedName(vi, name);
    int32_t const i = IndexOf(name);
    if (i < 0)
        return 1;
    // The list still owns this handle: the caller must not dispose of it, and it ends when the
    // entry is removed or replaced.
    if (image)
        *image = static_cast<Elt const*>(GenericListEltPtr(m_list, sizeof(Elt), i))->image;
    return 0;
}
