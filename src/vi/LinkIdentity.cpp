/*
 * Names a link object by its name segments, context, path and archive state, held in a
 * reference-counted instance that several identities can share. Changing an identity does not edit
 * the shared names, context or path: the setters go through Rebuild, which obtains another
 * instance and swaps it in, so other holders keep what they had. An identity may also have no
 * instance; the accessors then answer with null, zero, false or an empty list, and the setters
 * with mgArgErr.
 */
#include "vi/LinkIdentity.h"

#include <cstring>
#include <mutex>
#include <new>

#include "context/app/ZBContext.h"
#include "manager/files/FileManager.h"
#include "manager/format/ZBExcept.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "vi/LinkIdentityInstance.h"
#include "vi/LinkNameSegments.h"

static const char _rcsid_[] = "";

namespace {

char const kFile[] = "linker/LinkIdentity";
unsigned char const kEmptySegment[1] = {0};

// The empty link identity and the lock of its making and release (apart
// from the instance table's, which its making takes).
std::mutex g_emptyLock;

}  // namespace

// Made on first use by GetEmptyLinkIdentity and deleted by UnInit, both under g_emptyLock.
LinkIdentity* LinkIdentity::m_emptyLinkIdentPtr = nullptr;

void LinkIdentity::Init(CPStrList const& names, ZBContext* context, Path_t** path, int32_t archiveState) {
    // The instance comes with a reference that belongs to this object: none is added here, and the
    // destructor releases one.
    m_instance = LIInstance::FindOrCreate(names, path, context);
    m_instance->SetArchiveStateIfUnknown(archiveState);
}

LinkIdentity::LinkIdentity(CPStrList const& names, ZBContext* context, Path_t** path, int32_t archiveState) {
    Init(names, context, path, archiveState);
}

LinkIdentity::LinkIdentity(unsigned char const* name, ZBContext* context, Path_t** path, int32_t archiveState) {
    CPStrList names;
    // When the segment cannot be stored, Init is skipped and the identity stays without an
    // instance.
    if (names.Insert(name ? name : kEmptySegment, -1) == mgNoErr)
        Init(names, context, path, archiveState);
}

LinkIdentity::LinkIdentity(Path_t** path, ZBContext* context, int32_t archiveState) {
    // The last component of the path becomes the one name segment; without one, an empty segment
    // stands in.
    unsigned char const* const last = path ? FLastNamePtr(path) : nullptr;
    CPStrList names;
    if (names.Insert(last ? last : kEmptySegment, -1) == mgNoErr)
        Init(names, context, path, archiveState);
}

LinkIdentity::LinkIdentity(LinkIdentity const& other) : m_instance(other.m_instance) {
    if (m_instance)
        m_instance->AddRef();
}

LinkIdentity& LinkIdentity::operator=(LinkIdentity const& other) {
    if (m_instance == other.m_instance)
        return *this;
    // The new reference is taken before the old one is released, as releasing the old instance
    // could otherwise drop the last hold on the new one.
    if (other.m_instance)
        other.m_instance->AddRef();
    LIInstance* const old = m_instance;
    m_instance = other.m_instance;
    if (old)
        old->Release();
    return *this;
}

LinkIdentity& LinkIdentity::operator=(LinkIdentity&& other) noexcept {
    // On a move to itself, the code below would clear the pointer and then release the instance
    // still in use.
    if (this != &other) {
        LIInstance* const old = m_instance;
        m_instance = other.m_instance;
        other.m_instance = nullptr;
        if (old)
            old->Release();
    }
    return *this;
}

LinkIdentity::LinkIdentity(LinkIdentity const& other, CPStrList const& names) {
    if (LIInstance const* const o = other.m_instance)
        Init(names, o->Context(), o->PathOf(), o->ArchiveState());
}

LinkIdentity::LinkIdentity(LinkIdentity const& other, ZBContext* context) {
    if (LIInstance const* const o = other.m_instance)
        Init(o->Names(), context, o->PathOf(), o->ArchiveState());
}

LinkIdentity::LinkIdentity(LinkIdentity const& other, Path_t** path, int32_t archiveState) {
    // The archive state describes the path, so a new path brings its own state and does not
    // inherit the other identity's.
    if (LIInstance const* const o = other.m_instance)
        Init(o->Names(), o->Context(), path, archiveState);
}

LinkIdentity::~LinkIdentity() {
    if (m_instance)
        m_instance->Release();
}

// Accessors -----------------------------------------------------------------------------------

CPStrList const& LinkIdentity::GetName() const {
    // The reference points into the instance, so it must not be used after this identity changes
    // or goes away.
    return m_instance ? m_instance->Names() : gEmptyCPStrList;
}

LStr const* LinkIdentity::GetQualifiedName() const {
    return m_instance ? m_instance->QualifiedName() : nullptr;
}

unsigned char const* LinkIdentity::GetQualifiedPName() const {
    return m_instance ? m_instance->QualifiedPName() : nullptr;
}

unsigned char const* LinkIdentity::GetSimpleName() const {
    if (!m_instance)
        return nullptr;
    int32_t const count = m_instance->Names().Count();
    // The last segment is the object's own name; those before it qualify it.
    return count > 0 ? m_instance->Names().Get(count - 1) : nullptr;
}

ZBContext* LinkIdentity::GetContext() const {
    return m_instance ? m_instance->Context() : nullptr;
}

Path_t** LinkIdentity::GetPath() const {
    return m_instance ? m_instance->PathOf() : nullptr;
}

int32_t LinkIdentity::GetHash() const {
    return m_instance ? m_instance->Hash() : 0;
}

bool LinkIdentity::IsArchiveMember() const {
    if (!m_instance)
        return false;
    Path_t** const path = m_instance->PathOf();
    // The state is worked out at the first question and kept in the shared instance, which spares
    // later disk checks. For /a/box/Add.vi the parent is /a/box: if that is a file and not a
    // directory, the object is an archive member. A path that is not absolute leaves the state
    // unknown, and the answer is false.
    if (m_instance->ArchiveState() == kArchiveUnknown && FIsAbsPath(path)) {
        AutoPath parent(FEmptyPath(nullptr));
        if (parent.Get() && FDirName(path, parent.Get()) == mgNoErr)
            m_instance->SetArchiveStateIfUnknown(FExists(parent.Get()) == kFFile ? kArchiveMember : kNotArchiveMember);
    }
    return m_instance->ArchiveState() == kArchiveMember;
}

bool LinkIdentity::IsPathEmpty() const {
    Path_t** const path = GetPath();
    return !path || FIsEmptyPath(path);
}

// Changes ---------------------------------------------------------------------------------------

MgErr LinkIdentity::Rebuild(CPStrList const& names, ZBContext* context, Path_t** path, int32_t archiveState) {
    // The new identity is complete before it is moved in, so a caught exception leaves the old one
    // in place. This order also lets the arguments refer to the current instance's own names and
    // path, as the setters do.
    try {
        *this = LinkIdentity(names, context, path, archiveState);
    } catch (ZBExcept const&) {
        return mFullErr;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return m_instance ? mgNoErr : mFullErr;
}

MgErr LinkIdentity::SetName(CPStrList const& names) {
    if (!m_instance)
        return mgArgErr;
    return Rebuild(names, m_instance->Context(), m_instance->PathOf(), m_instance->ArchiveState());
}

MgErr LinkIdentity::SetContext(ZBContext* context) {
    if (!m_instance)
        return mgArgErr;
    return Rebuild(m_instance->Names(), context, m_instance->PathOf(), m_instance->ArchiveState());
}

MgErr LinkIdentity::SetPath(Path_t** path, int32_t rename, int32_t archiveState) {
    if (!m_instance)
        return mgArgErr;
    // Any value of rename other than 1 changes the path and leaves the name segments alone.
    if (rename != 1)
        return Rebuild(m_instance->Names(), m_instance->Context(), path, archiveState);
    // The segments are edited in a copy because the instance may be shared.
    CPStrList names;
    if (MgErr const err = names.CopyFrom(m_instance->Names()))
        return err;
    // Just the last segment follows the path: Lib:Old.vi with a path ending in New.vi becomes
    // Lib:New.vi. A path without a last name keeps the segments as they were.
    if (unsigned char const* const last = path ? FLastNamePtr(path) : nullptr) {
        if (names.Count() > 0)
            names.Remove(names.Count() - 1);
        if (MgErr const err = names.Insert(last, -1))
            return err;
    }
    return Rebuild(names, m_instance->Context(), path, archiveState);
}

MgErr LinkIdentity::RemoveNameSegments(int32_t n, int32_t fromFront) {
    if (!m_instance || n < 0)
        return mgArgErr;
    CPStrList const& old = m_instance->Names();
    // At least one segment must remain, so removing 3 of 3 is refused.
    if (old.Count() <= n) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "too few name segments";
        return mgArgErr;
    }
    SegmentListBuilder kept;
    int32_t i = 0;
    // The segments from first up to, but not including, end are kept. For A:B:C and n = 1, the
    // range 1 to 3 gives B:C from the front, and 0 to 2 gives A:B from the back.
    int32_t const first = fromFront ? n : 0;
    int32_t const end = fromFront ? old.Count() : old.Count() - n;
    ForEachSegment(old, [&](ConstPStr s) {
        if (i >= first && i < end)
            kept.Append(s + 1, s[0]);
        ++i;
    });
    CPStrList names;
    if (MgErr const err = kept.StoreInto(&names))
        return err;
    return SetName(names);
}

// Statics ----------------------------------------------------------------------------------------

UPtr LinkIdentity::GetQualifiedNameHandle(CPStrList const& names) {
    int32_t const count = names.Count();
    uint64_t length = 0;
    // Each segment counts one extra byte for a colon, and the surplus one is taken off below:
    // "Lib" and "Add.vi" give 4 + 7 - 1 = 10.
    ForEachSegment(names, [&](ConstPStr s) { length += s[0] + 1u; });
    length -= count > 0 ? 1 : 0;
    // The sum is kept in 64 bits so that this test sees the true length before it is narrowed to
    // the 32-bit count.
    if (length + sizeof(int32_t) > uint64_t(INT32_MAX))
        return nullptr;
    UPtr const block = DSNewPtr(uint32_t(sizeof(int32_t) + length));
    if (!block)
        return nullptr;
    auto const n = int32_t(length);
    // The block starts with the length and the text follows without a terminator, so readers must
    // go by the count. The caller owns the block.
    std::memcpy(block, &n, sizeof n);
    UPtr at = block + sizeof n;
    bool first = true;
    ForEachSegment(names, [&](ConstPStr s) {
        if (!first)
            *at++ = ':';
        first = false;
        std::memcpy(at, s + 1, s[0]);
        at += s[0];
    });
    return block;
}

LinkIdentity const& LinkIdentity::GetEmptyLinkIdentity() {
    std::lock_guard<std::mutex> const guard(g_emptyLock);
    if (!m_emptyLinkIdentPtr) {
        try {
            // Exceptions are caught here so that a failed allocation reaches the report below.
            m_emptyLinkIdentPtr = new LinkIdentity(kEmptySegment, nullptr, nullptr, kArchiveUnknown);
        } catch (...) {
            m_emptyLinkIdentPtr = nullptr;
        }
        if (!m_emptyLinkIdentPtr || !m_emptyLinkIdentPtr->m_instance)
            DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "unable to allocate empty link identity";
    }
    return *m_emptyLinkIdentPtr;
}

void LinkIdentity::UnInit() {
    // The report runs before the empty identity is deleted and outside g_emptyLock.
    LIInstance::ReportRemaining();
    std::lock_guard<std::mutex> const guard(g_emptyLock);
    delete m_emptyLinkIdentPtr;
    // Clearing the pointer lets a later GetEmptyLinkIdentity make a new one; references handed out
    // earlier are no longer valid.
    m_emptyLinkIdentPtr = nullptr;
}

DebugStream& operator<<(DebugStream& s, LinkIdentity const& id) {
    s << "[LinkIdentity \"" << id.GetQualifiedName() << "\" [ ";
    if (ZBContext const* const context = id.GetContext()) {
        unsigned char const* const name = context->GetName();
        // The context's name is a Pascal string, so its range is given by the length byte.
        s.AppendRange(reinterpret_cast<char const*>(name + 1), reinterpret_cast<char const*>(name + 1 + name[0]));
    } else {
        s << "NULL Context";
    }
    return s << "]";
}

DebugStream& operator<<(DebugStream&& s, LinkIdentity const& id) {
    // Inside this function s is an lvalue, so the call goes to the overload above and does not
    // recurse. This overload lets an identity be the first thing written to a temporary stream.
    return s << id;
}
