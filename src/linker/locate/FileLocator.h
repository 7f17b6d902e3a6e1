// File locators: find the file behind a link identity during a load, first at
// the place the identity names (the built application's archive, then its
// path, pseudo paths resolved up the directory chain), then along the VI
// search path, and record the outcome in the load state. This target never
// prompts: a locate that finds nothing ends with 43.
//
// A locator lives on its caller's stack for one locate; it takes no lock and
// changes its load state, so one load runs on one thread at a time.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class DirChain;
class LinkObj;
class LoadState;
struct RsrcFile_t;

// Results of a locate.
enum : int32_t {
    kLocateNotRun = -1,
    kLocateNotFound = 0,
    kLocateFoundBySearch = 1,
    kLocateFoundInPlace = 2
};

// Errors of a locate besides 7.
inline constexpr MgErr kLocateNeedsPromptErr = cancelErr;
inline constexpr MgErr kXMLOtherNameErr = 1440;

// Load-state flags a locate reads.
inline constexpr uint32_t kLoadQuickLookUp = 0x100;
inline constexpr uint32_t kLoadNoSearch = 0x08000000;

class FileLocator {
public:
    FileLocator(LinkIdentity const& id, uint32_t type, LoadState* ls, int32_t archiveMembersAllowed);
    virtual ~FileLocator() = default;
    FileLocator(FileLocator const&) = delete;
    FileLocator& operator=(FileLocator const&) = delete;

    // 0 found (the candidate names the file), 7 not found and known missing,
    // 43 not found, or the error of a check.
    virtual MgErr LocateFile();
    // The expected place: the application archive, then the path.
    virtual MgErr LookForFile();
    // 43 at once: no user interaction is possible.
    virtual MgErr PromptForFile();
    // -1 before LocateFile ran (reported; 0 is answered then), 0, 1 or 2.
    virtual int32_t LocaterResults();
    // Whether the candidate's path names an acceptable file: 0 or 7.
    virtual MgErr CheckFile(int32_t relaxed);
    // Whether the archive holds an acceptable member named by the simple name.
    virtual MgErr CheckFile(RsrcFile_t* archive, int32_t relaxed);
    virtual void GetPromptOptions(int32_t* a, int32_t* b, int32_t* c);
    // The VI search path, after a case repair of the path.
    virtual MgErr SearchForFile();
    // The library chain of the target of the identity's context, or null.
    virtual DirChain* GetDirChain() const;
    // Records the outcome in the load state.
    virtual void FinalizeLocateFile(MgErr err);

    LinkIdentity const& Identity() const { return m_candidate; }
    LinkIdentity const& Request() const { return m_request; }
    uint32_t TypeCode() const { return m_type; }
    LoadState* GetLoadState() const { return m_loadState; }

protected:
    // The recursive search below one folder.
    MgErr SearchUnderFolder(Path_t** folder);
    // The candidate moves to the path (copied) with the archive state.
    MgErr SetCandidatePath(Path_t** path, int32_t archiveState, int32_t rename = 0);
    // The candidate's path + simple name; 7 for a name that would leave it.
    MgErr TryEntry(Path_t** folder, ConstPStr name, int32_t archiveState, int32_t relaxed);
    void SetCandidate(LinkIdentity const& id) { m_candidate = id; }
    void SetResults(int32_t results) { m_results = results; }
    bool PromptRequested() const { return m_promptRequested != 0; }
    uint32_t LoadFlags() const;
    bool ArchiveMembersAllowed() const { return m_archiveMembersAllowed != 0; }

private:
    MgErr LookInAppArchive();
    MgErr SearchUnderLibrary();
    MgErr SearchEntry(Path_t** entry, DirChain* chain);
    class FolderWalk;

    LinkIdentity m_candidate;
    LinkIdentity m_request;
    uint32_t m_type;
    LoadState* m_loadState;
    int32_t m_results = kLocateNotRun;
    int32_t m_promptRequested = 0;
    int32_t m_archiveMembersAllowed;
};

// A base locator for assemblies of the foreign-object layer; only its prompt
// options differ.
class DNAsmFileLocator : public FileLocator {
public:
    DNAsmFileLocator(LinkIdentity const& id, uint32_t type, LoadState* ls) : FileLocator(id, type, ls, 0) {}
    void GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) override;
};

// Look-ups at the expected place only (no search, no missing list, no
// prompt), each under a temporary load state of its own. On success the
// identity (or path) becomes the found one.
MgErr LookForResFile(LinkIdentity& id, uint32_t type, int32_t flags);
MgErr LookForVIFile(LinkIdentity& id);
MgErr LookForVIPath(Path_t** path, ZBContext* context);

// The loaded link object of the identity and type ('LIBR' for 0).
LinkObj* FindLinkObjOfType(LinkIdentity const& id, uint32_t type);
