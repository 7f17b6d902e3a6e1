// A VI's reference to a plain file ('VIFl'): its refee is the file-path
// object, which remembers the file's modification date; the reference keeps
// the date it saw last, so that a patch notices a changed file. 'VIFN' does
// the same but looks for its file only at the recorded place. A missing or
// bad file never makes the VI bad.
#pragma once

#include <cstdint>
#include <string>

#include "linker/base/LinkLists.h"
#include "linker/refs/VIToXLinkRef.h"

class ZBDataReader;

inline constexpr uint32_t kLinkRefVIToFile = FourCharCode("VIFl");
inline constexpr uint32_t kLinkRefVIToFileNoWarn = FourCharCode("VIFN");
// The modification time of a reference whose load bound no file.
inline constexpr int32_t kNoModTime = -1;

class VIToFileLinkRef : public VIToXLinkRef {
public:
    // 'VIFl', 'VI2X' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkRefVIToFile; }
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    // A BaseToFileSaveInfo of the code, the linkage name and the refee's date
    // (unknown without one), named relative to the refer's path.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    bool DoesBadRefeeCauseBadRefer() const override { return false; }
    // Only file-path objects match.
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    // Stores the refee; a new date or path calls RefeeChanged and takes the
    // refee's date (-1 without a refee).
    MgErr PatchCore(LinkObj* refee) override;
    MgErr RefeeChanged() override { return mgNoErr; }
    MgErr LoadRefeeInternal(LoadState* ls) override;

    std::string const& GetLinkageName() const { return m_linkageName; }
    int32_t GetModTime() const { return m_modTime; }
    void SetModTime(int32_t time) { m_modTime = time; }

    // The refer's reference of the code to the file under the linkage name,
    // found or made and completed with its refee loaded; *err gets the
    // error of reading the date or of the completion.
    static VIToFileLinkRef* Create(MgErr* err, uint32_t code, LinkIdentity const& file,
                                   std::string const& linkageName, LinkObj* refer);
    // Reads one saved reference of the code for the refer.
    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

protected:
    VIToFileLinkRef(LinkIdentity const& file, LinkObj* refer, std::string linkageName)
        : VIToXLinkRef(file, refer), m_linkageName(std::move(linkageName)) {}

    // Reads a record of the code and makes the reference.
    static MgErr UnFlattenKind(uint32_t code, ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    // A new reference of the code.
    static VIToFileLinkRef* New(uint32_t code, LinkIdentity const& file, LinkObj* refer,
                                std::string const& linkageName);

private:
    std::string m_linkageName;
    LinkObj* m_refee = nullptr;
    int32_t m_modTime = kNoModTime;
};

class VIToFileNoWarnLinkRef : public VIToFileLinkRef {
public:
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkRefVIToFileNoWarn; }
    // The load with the search turned off.
    MgErr LoadRefeeInternal(LoadState* ls) override;

    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

private:
    friend class VIToFileLinkRef;
    using VIToFileLinkRef::VIToFileLinkRef;
};

// The first reference of the list that accepts the code and names the
// identity under exactly the linkage name (same length and bytes); null.
LinkRef* FindVIToFileLinkRef(LinkRefList const& refs, uint32_t code, LinkIdentity const& id,
                             std::string const& linkageName);
