// The small questions asked of a VI, its lists and its resource file.
#include "manager/resfile/RFReadWrite.h"
#include "vi/InstanceVINames.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/VirtualInstrument";

}  // namespace

// The clone list hangs on the source, so a clone answers false. An existing but empty list also
// counts as no clones.
bool VirtualInstrument::HasClones() const {
    if (IsClone() || !IsReentrant())
        return false;
    return m_cloneLink.clones && m_cloneLink.clones->Size() > 0;
}

bool VirtualInstrument::HasInstanceVIName() const {
    return ParseInstanceVIName(m_identity.GetSimpleName(), nullptr, nullptr) != 0;
}

// An instance VI is bound by either of two things: a caller in its list, or a simple name that
// still parses as an instance name. Only when both are gone is it free.
int32_t VirtualInstrument::IsFreeOfInstanceOwner() const {
    if (!IsInstanceVI())
        return 1;
    if (m_callers.Size() > 0)
        return 0;
    return HasInstanceVIName() ? 0 : 1;
}

// Bit 0x20000 of the first flag word overrides the option in the second: with both bits set the
// answer is false.
bool VirtualInstrument::VIAutoErrorHandling() const {
    return (m_viFlags2 & kAutoErrorHandling) && !(m_viFlags & 0x20000);
}

// Execution state bit 0x2 blocks a call to a non-reentrant VI or to a clone, but not to a
// reentrant source. Either of the instrument state bits 0x400000 and 0x800 blocks every kind.
int32_t VirtualInstrument::IsVIIdleForCall() const {
    if ((GetExecState() & 0x2) && (!IsReentrant() || IsClone()))
        return 0;
    return (m_instrState & 0x400800) ? 0 : 1;
}

// A clone is judged by its source's name. More than one segment means that something precedes the
// VI's own name.
bool VirtualInstrument::IsInLibraryNamespace() const {
    VirtualInstrument const* const vi = SourceOrSelf();
    return vi->m_identity.GetName().Count() > 1;
}

int32_t VirtualInstrument::IndexIn(VIList const& list, VirtualInstrument* vi) {
    return list.Find(vi);
}

void VirtualInstrument::RemoveFrom(VIList& list, VirtualInstrument* vi) {
    list.FindAndDelete(vi);
}

// Keeps a pointer to the VI's live list, not a copy, so the VI must outlive the iterator and
// changes to the list show up during the walk. A null VI gives an empty walk.
VirtualInstrument::CallerCalleeListIter::CallerCalleeListIter(VirtualInstrument const* vi, int32_t kind)
    : m_list(vi ? (kind ? &vi->m_callers : &vi->m_callees) : nullptr), m_vi(vi), m_kind(kind) {}

// The bounds are checked on each call, so stepping past the end gives null; a null entry in the
// list would look the same.
VirtualInstrument* VirtualInstrument::CallerCalleeListIter::Current() const {
    if (!m_list || m_index < 0 || m_index >= m_list->Size())
        return nullptr;
    return (*m_list)[m_index];
}

void VirtualInstrument::SetResourceFile(int32_t refnum) {
    if (m_rsrcReader)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Hey, the resource file is already set";
    m_rsrcFile = refnum;
    m_rsrcReader = new RFReader(refnum);
}

// The refnum is forgotten here too, so a caller that still has to close the file must fetch it
// beforehand.
void VirtualInstrument::DropResourceReader() {
    delete m_rsrcReader;
    m_rsrcReader = nullptr;
    m_rsrcFile = 0;
}

void VirtualInstrument::SetConPaneTD(TDR const& td) {
    m_conPaneTD = td;
    DSDisposeHandle(m_cptm);
    // Cleared before the new allocation, so that a failure leaves no flat form instead of a
    // disposed handle. The type itself has already been replaced by then.
    m_cptm = nullptr;
    UHandle const flat = DSNewHClr(td.GetFlatTDSize(0));
    if (!flat) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Could not flatten CPTM.";
        return;
    }
    td.MakeFlatTD(*flat, 0);
    m_cptm = flat;
}

bool IsVIDisabledCore(VirtualInstrument* vi) {
    return vi == nullptr;
}

DebugStream& operator<<(DebugStream& s, VirtualInstrument const* vi) {
    s << "[VI \"";
    if (vi)
        if (unsigned char const* name = vi->Identity().GetQualifiedPName())
            s << DbgFmtPStr(name);
    s << "\" (";
    // The address is padded to the pointer width: 16 hex digits on a 64-bit build, 8 on a 32-bit
    // one.
    if (vi)
        s << "0x" << DbgFmtType<unsigned long long>(reinterpret_cast<uintptr_t>(vi),
                                                       sizeof(void*) == 8 ? "%016llx" : "%08llx");
    else
        s << "NULL";
    return s << ")]";
}

// Lets a temporary stream start the chain; as a named parameter s is an lvalue, so this calls the
// overload above.
DebugStream& operator<<(DebugStream&& s, VirtualInstrument const* vi) {
    return s << vi;
}
