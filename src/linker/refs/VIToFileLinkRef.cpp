#include "linker/refs/VIToFileLinkRef.h"

#include <memory>
#include <new>

#include "data/flatten/ZBDataReader.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/locate/FileLocator.h"
#include "linker/refs/FileLinkSaveInfo.h"
#include "linker/refs/FilePathLinkObj.h"
#include "manager/files/FileManager.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/VIToFileLinkRef";
// A VI whose file references are not made.
constexpr uint32_t kVINoFileRefs = 0x200;

// The file's date as a modification time.
int32_t ModTimeOf(uint32_t date) {
    return int32_t(date);
}

uint32_t RefeeModDate(LinkObj const* refee) {
    auto const* file = dynamic_cast<FilePathLinkObj const*>(refee);
    return file ? file->ModDate() : kUnknownModDate;
}

bool SkipsFileRefs(LinkObj const* refer) {
    auto const* viObj = dynamic_cast<VILinkObj const*>(refer);
    VirtualInstrument const* vi = viObj ? viObj->GetVI() : nullptr;
    return vi && (vi->GetVIFlags() & kVINoFileRefs);
}

// Restores the load state's flags when it goes.
class LoadFlagsScope {
public:
    explicit LoadFlagsScope(LoadState* ls) : m_ls(ls), m_flags(ls ? ls->Flags() : 0) {}
    ~LoadFlagsScope() {
        if (m_ls)
            m_ls->SetFlagWord(m_flags);
    }
    LoadFlagsScope(LoadFlagsScope const&) = delete;
    LoadFlagsScope& operator=(LoadFlagsScope const&) = delete;

private:
    LoadState* m_ls;
    uint32_t m_flags;
};

}  // namespace

bool VIToFileLinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefVIToFile || VIToXLinkRef::InheritsFrom(code);
}

bool VIToFileNoWarnLinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefVIToFileNoWarn || VIToFileLinkRef::InheritsFrom(code);
}

LinkRefSaveInfo* VIToFileLinkRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    auto* const info = new (std::nothrow) BaseToFileSaveInfo(GetType());
    if (!info) {
        *err = mFullErr;
        return nullptr;
    }
    info->m_linkageName = m_linkageName;
    info->m_modDate = m_refee ? RefeeModDate(m_refee) : kUnknownModDate;
    Path_t** base = GetRefer() ? GetRefer()->Identity().GetPath() : nullptr;
    *err = info->SetIdentity(Identity(), base);
    return info;
}

int32_t VIToFileLinkRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    if (!candidate || candidate->GetType() != kLinkObjFilePath)
        return kLinkRefNoMatch;
    return LinkRef::LinkObjMatch(candidate, ls);
}

MgErr VIToFileLinkRef::PatchCore(LinkObj* refee) {
    bool samePath = false;
    if (refee) {
        Path_t** const own = Identity().GetPath();
        samePath = !own || !FIsAPath(own) || FPathCmp(own, refee->Identity().GetPath()) == 0;
    }
    MgErr const err = LinkRef::PatchCore(refee);
    m_refee = refee;
    if (refee && ModTimeOf(RefeeModDate(refee)) == m_modTime && samePath)
        return err;
    MgErr const changed = RefeeChanged();
    m_modTime = refee ? ModTimeOf(RefeeModDate(refee)) : kNoModTime;
    return err ? err : changed;
}

MgErr VIToFileLinkRef::LoadRefeeInternal(LoadState* ls) {
    MgErr err = mgNoErr;
    LinkObj* const file = LoadRefeeViaFileLocator(&err, Identity(), ls);
    if (err)
        return err;
    return file ? Patch(file) : MgErr{mgNoErr};
}

MgErr VIToFileNoWarnLinkRef::LoadRefeeInternal(LoadState* ls) {
    LoadFlagsScope const restore(ls);
    if (ls)
        ls->SetFlagWord(ls->Flags() | kLoadNoSearch);
    return VIToFileLinkRef::LoadRefeeInternal(ls);
}

VIToFileLinkRef* VIToFileLinkRef::New(uint32_t code, LinkIdentity const& file, LinkObj* refer,
                                      std::string const& linkageName) {
    if (code == kLinkRefVIToFileNoWarn)
        return new (std::nothrow) VIToFileNoWarnLinkRef(file, refer, linkageName);
    return new (std::nothrow) VIToFileLinkRef(file, refer, linkageName);
}

VIToFileLinkRef* VIToFileLinkRef::Create(MgErr* err, uint32_t code, LinkIdentity const& file,
                                         std::string const& linkageName, LinkObj* refer) {
    *err = mgNoErr;
    if (!refer) {
        *err = mgArgErr;
        return nullptr;
    }
    if (LinkRef* const found = FindVIToFileLinkRef(refer->GetRefs(), code, file, linkageName))
        return static_cast<VIToFileLinkRef*>(found);
    VIToFileLinkRef* const ref = New(code, file, refer, linkageName);
    if (!ref) {
        *err = mFullErr;
        return nullptr;
    }
    MgErr const completed = LinkRef::CompleteCreation(ref, nullptr, 1);
    if (ref->m_refee) {
        ref->m_modTime = ModTimeOf(RefeeModDate(ref->m_refee));
    } else {
        uint32_t date = 0;
        if (MgErr const dateErr = FGetModDate(file.GetPath(), nullptr, &date, nullptr)) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "VIToFileLinkRef::Create: err=" << int(dateErr) << "; Couldn't get mod date on file \""
                << file.GetPath() << "\"";
            *err = dateErr;
            return ref;
        }
        ref->m_modTime = ModTimeOf(date);
    }
    *err = completed;
    return ref;
}

MgErr VIToFileLinkRef::UnFlattenKind(uint32_t code, ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    if (!reader)
        return mgArgErr;
    MgErr err = mgNoErr;
    std::unique_ptr<LinkRefSaveInfo> const record(BaseToFileSaveInfo::Read(&err, code, reader));
    if (err || !record)
        return err ? err : MgErr{mFullErr};
    if (!refer || SkipsFileRefs(refer))
        return mgNoErr;
    auto const& info = static_cast<BaseToFileSaveInfo const&>(*record);
    LinkIdentity const file(info.m_name, refer->Identity().GetContext(), info.m_path, LinkIdentity::kArchiveUnknown);
    VIToFileLinkRef* const ref = New(code, file, refer, info.m_linkageName);
    if (!ref)
        return mFullErr;
    ref->m_modTime = ModTimeOf(info.m_modDate);
    err = LinkRef::CompleteCreation(ref, ls, 1);
    if (!err && !ref->m_refee) {
        ref->RefeeChanged();
        ref->m_modTime = kNoModTime;
    }
    return err;
}

MgErr VIToFileLinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenKind(kLinkRefVIToFile, reader, refer, ls);
}

MgErr VIToFileNoWarnLinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenKind(kLinkRefVIToFileNoWarn, reader, refer, ls);
}

LinkRef* FindVIToFileLinkRef(LinkRefList const& refs, uint32_t code, LinkIdentity const& id,
                             std::string const& linkageName) {
    for (LinkRef* const ref : refs) {
        if (!ref || !ref->InheritsFrom(code) || !(ref->Identity() == id))
            continue;
        auto const* const file = dynamic_cast<VIToFileLinkRef const*>(ref);
        if (file && file->GetLinkageName() == linkageName)
            return ref;
    }
    return nullptr;
}
