// The state of one load: its flags, the folder and context of the VI that
// started it, the lists of files missing, failed and replaced, the resource
// file being read and the result of the last file search. gLoadState is the
// load under way; a TempLoadState pushes a new one for its lifetime, so
// loads nest. Only the user-interface thread touches them; no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "linker/base/LoadFileLists.h"
#include "vi/LinkIdentity.h"

class ZBContext;
struct Path_t;
struct RsrcFile_t;

// Load flags tested outside the VI loader.
inline constexpr uint32_t kLoadUnattended = 0x4;
inline constexpr uint32_t kLoadNoProgress = 0x80;
inline constexpr uint32_t kLoadKeepResFile = 0x10000;
inline constexpr uint32_t kLoadNoRefeesWhileLoading = 0x40000;
inline constexpr uint32_t kLoadNoRefees = 0x200000;
inline constexpr uint32_t kLoadClearVIFlag800 = 0x4000000;
// The flags a refee load keeps of its caller's.
inline constexpr uint32_t kLoadRefeeFlagsKept = 0x4BB6FEC4;

// The progress display's total asked for an unattended load and otherwise.
inline constexpr int32_t kLoadProgressUnattended = -1;
inline constexpr int32_t kLoadProgressTotal = 3500;

// Results of a file search.
inline constexpr int32_t kSearchFoundAtPath = 1;
inline constexpr int32_t kSearchFoundElsewhere = 2;
inline constexpr int32_t kSearchCancelled = 5;
inline constexpr int32_t kSearchDeclined = 6;
inline constexpr int32_t kSearchNotYet = 7;

// Paths owned by a load state, freed from the last to the first; with
// removeFiles their files are removed from disk first.
class OwnedPathList {
public:
    explicit OwnedPathList(bool removeFiles) : m_removeFiles(removeFiles) {}
    ~OwnedPathList();
    OwnedPathList(OwnedPathList const&) = delete;
    OwnedPathList& operator=(OwnedPathList const&) = delete;

    // Takes the path over (at the front or the back); on failure it stays
    // the caller's.
    MgErr Insert(Path_t** path, bool front);
    std::vector<Path_t**> const& Paths() const { return m_paths; }

private:
    bool m_removeFiles;
    std::vector<Path_t**> m_paths;
};

struct PathDisposer {
    void operator()(Path_t** path) const;
};

class LoadState {
public:
    // An unpushed state with the flags and context (TempLoadState pushes).
    explicit LoadState(uint32_t flags, ZBContext* context = nullptr);
    LoadState(LoadState const&) = delete;
    LoadState& operator=(LoadState const&) = delete;

    uint32_t Flags() const { return m_flags; }
    void SetFlagWord(uint32_t flags) { m_flags = flags; }
    uint32_t* FlagWordAddr() { return &m_flags; }
    // Keeps only the flags within kLoadRefeeFlagsKept.
    void PrepareForRefeeLoad() { m_flags &= kLoadRefeeFlagsKept; }

    int32_t Spare() const { return m_spare; }
    void SetSpare(int32_t value) { m_spare = value; }
    int32_t Cancelled() const { return m_cancelled; }
    void SetCancelled(int32_t value) { m_cancelled = value; }
    ZBContext* Context() const { return m_context; }
    // The folder of the VI that started the load (owned); null before set.
    Path_t** Folder() const { return m_folder.get(); }
    // Takes the path over, freeing the previous one.
    void SetFolder(Path_t** folder) { m_folder.reset(folder); }

    MissingFileList& MissingFiles() { return m_missing; }
    FailedFileList& FailedFiles() { return m_failed; }
    LoadReplaceList& ReplaceList() { return m_replacements; }
    LoadReplaceList const& ReplaceList() const { return m_replacements; }

    // The owned paths: folders where VIs of this load were found by search,
    // newest first. InsertFoundFolder takes the path over.
    std::vector<Path_t**> const& FoundFolders() const { return m_ownedPaths.Paths(); }
    MgErr InsertFoundFolder(Path_t** folder) { return m_ownedPaths.Insert(folder, true); }
    // A temporary file of this load, removed from disk when the state ends;
    // takes the path over.
    MgErr AddTempFile(Path_t** file) { return m_tempFiles.Insert(file, false); }
    std::vector<Path_t**> const& TempFiles() const { return m_tempFiles.Paths(); }

    uint32_t ProgressToken() const { return m_progressToken; }
    LoadState* Previous() const { return m_previous; }

    RsrcFile_t* CurResFile() const { return m_curResFile; }
    Path_t** CurVIPath() const { return m_curVIPath; }
    // The loader's current file and path (the path not owned).
    void SetCurResFile(RsrcFile_t* file, Path_t** viPath) {
        m_curResFile = file;
        m_curVIPath = viPath;
    }
    void* PerCallList() const { return m_perCallList; }
    void SetPerCallList(void* list) { m_perCallList = list; }

    int32_t SearchResult() const { return m_searchResult; }
    void SetSearchResult(int32_t result) { m_searchResult = result; }
    bool ArchiveHoldTaken() const { return m_archiveHold != 0; }

    // The replacement list: an identity found as another one.
    void AddReplacement(LinkIdentity const& from, LinkIdentity const& to) { m_replacements.AddFile(from, to); }
    // The replacement of id, when listed.
    bool MapIdentity(LinkIdentity const& id, LinkIdentity* replacement) const;
    // The replacement of id, or id itself; a null load state maps nothing.
    static LinkIdentity Mapped(LoadState const* ls, LinkIdentity const& id);
    // The pairs (identity asked for, identity found) in the list's order.
    std::vector<LoadReplaceList::Pair> const& Replacements() const { return m_replacements.Pairs(); }

private:
    friend class TempLoadState;

    // Members are freed in reverse: the temporary files, the owned paths,
    // the replacement, failed and missing lists, the folder last.
    uint32_t m_flags;
    int32_t m_spare = 0;
    int32_t m_cancelled = 0;
    ZBContext* m_context;
    std::unique_ptr<Path_t*, PathDisposer> m_folder;
    MissingFileList m_missing;
    FailedFileList m_failed;
    LoadReplaceList m_replacements;
    OwnedPathList m_ownedPaths{false};
    uint32_t m_progressToken = 0;
    LoadState* m_previous = nullptr;
    RsrcFile_t* m_curResFile = nullptr;
    Path_t** m_curVIPath = nullptr;
    void* m_perCallList = nullptr;
    int32_t m_searchResult = kSearchNotYet;
    int32_t m_archiveHold = 0;
    OwnedPathList m_tempFiles{true};
};

// The load under way; null when none runs.
extern LoadState* gLoadState;
// The application runs without a user: every load is unattended.
extern int32_t gUnattended;

// Holds the unattended flag at 1 for its life, then restores it.
class UnattendedScope {
public:
    UnattendedScope() : m_saved(gUnattended) { gUnattended = 1; }
    ~UnattendedScope() { gUnattended = m_saved; }
    UnattendedScope(UnattendedScope const&) = delete;
    UnattendedScope& operator=(UnattendedScope const&) = delete;

private:
    int32_t m_saved;
};

// The load progress display: none on this target. The token is 0.
uint32_t BeginLoadProgress(int32_t total);
void EndLoadProgress(uint32_t token);

// Sets load-state flag bits for a scope and gives the bits their previous
// values back when it ends; nothing for a null state.
class LoadFlagBitsScope {
public:
    LoadFlagBitsScope(LoadState* ls, uint32_t bits) : m_ls(ls), m_bits(bits), m_was(ls ? ls->Flags() & bits : 0) {
        if (m_ls)
            m_ls->SetFlagWord(m_ls->Flags() | bits);
    }
    ~LoadFlagBitsScope() {
        if (m_ls)
            m_ls->SetFlagWord((m_ls->Flags() & ~m_bits) | m_was);
    }
    LoadFlagBitsScope(LoadFlagBitsScope const&) = delete;
    LoadFlagBitsScope& operator=(LoadFlagBitsScope const&) = delete;

private:
    LoadState* m_ls;
    uint32_t m_bits;
    uint32_t m_was;
};

// Makes a load state for loading the identity with the flags and pushes it
// as gLoadState; the destructor pops and frees it. Nest in strict order.
class TempLoadState {
public:
    TempLoadState(LinkIdentity const& id, int32_t flags);
    ~TempLoadState();
    TempLoadState(TempLoadState const&) = delete;
    TempLoadState& operator=(TempLoadState const&) = delete;

    LoadState* get() { return &m_state; }

private:
    LoadState m_state;
};

// A TempLoadState when create is set and either force is set or no load
// runs; otherwise nothing.
class ConditionalTempLoadState {
public:
    ConditionalTempLoadState(LinkIdentity const& id, int32_t flags, bool create, bool force);
    ConditionalTempLoadState(ConditionalTempLoadState const&) = delete;
    ConditionalTempLoadState& operator=(ConditionalTempLoadState const&) = delete;

    LoadState* get() { return m_temp ? m_temp->get() : nullptr; }

private:
    std::optional<TempLoadState> m_temp;
};
