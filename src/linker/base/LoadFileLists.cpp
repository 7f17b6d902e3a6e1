/*
 * Keeps sorted lists of qualified names, of paths and of identity pairs, and adds folders to the
 * current load state. Each list's Search goes through Bisect, so one search tells AddFile both
 * whether the entry exists and where a new one belongs. The lists store copies, never the caller's
 * objects. Elements must stay in the order their Search uses, or entries would be missed and added
 * twice.
 */
#include "linker/base/LoadFileLists.h"

#include <algorithm>

#include "linker/base/LoadState.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/CfgValue.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";
namespace {
constexpr char kModule[] = "linker/LoadFileLists";
constexpr MgErr kAlreadyListedErr = 4;

// The index of key in the sorted elements (order(element, key) three-way),
// or the complement of its insertion point.
template <class Element, class Key, class Order>
int32_t Bisect(std::vector<Element> const& elements, Key const& key, Order order) {
    auto const it = std::lower_bound(elements.begin(), elements.end(), key,
                                     [&](Element const& e, Key const& k) { return order(e, k) < 0; });
    // The complement keeps "insert at 0" apart from "found at 0". With A and C listed, C gives 1,
    // while B would go to 1 and gives ~1, which is -2; applying ~ again gives back 1.
    int32_t const at = static_cast<int32_t>(it - elements.begin());
    return it != elements.end() && order(*it, key) == 0 ? at : ~at;
}

// Frees the elements from the last to the first.
template <class Element, class Free>
void FreeLastFirst(std::vector<Element>& elements, Free free) {
    while (!elements.empty()) {
        // The element is freed before it is popped, because popping a raw path handle would not
        // release it.
        free(elements.back());
        elements.pop_back();
    }
}

int32_t IdentityOrder(LinkIdentity const& a, LinkIdentity const& b) {
    // The three-way result comes from operator< alone: two identities of which neither is less
    // count as the same entry.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The lexical order, then, on this host whose files differ by case, the
// names with their case.
int32_t PathOrder(Path_t** a, Path_t** b) {
    if (int32_t const d = FPathCmpLexical(a, b))
        return d;
    // Names come with a length byte in front, so 256 bytes hold the longest name of 255
    // characters.
    unsigned char x[256];
    unsigned char y[256];
    for (int32_t i = 0, n = FDepth(a); i < n; ++i) {
        if (FNthName(a, i, x) != mgNoErr || FNthName(b, i, y) != mgNoErr)
            return 0;
        if (int32_t const d = PStrCmp(x, y))
            return d;
    }
    return 0;
}

Path_t** CopyOf(Path_t** path) {
    Path_t** copy = path;
    // FPathToPath turns the handle in copy into a duplicate. On failure null is returned, so that
    // the caller's own path is never taken for a copy and destroyed.
    return FPathToPath(&copy) == mgNoErr ? copy : nullptr;
}

bool ReadRecordSwitch() {
    return CfgGetBool("loadAlwaysSearches", true);
}
}  // namespace

MissingFileList::~MissingFileList() {
    FreeLastFirst(m_names, [](std::unique_ptr<CPStrList>& names) { names.reset(); });
}

int32_t MissingFileList::Search(CPStrList const& names) const {
    return Bisect(m_names, names, [](std::unique_ptr<CPStrList> const& e, CPStrList const& k) {
        // Case is ignored, so "Main.vi" and "MAIN.VI" are one entry.
        return e->CompareNoCase(k);
    });
}

MgErr MissingFileList::AddFile(CPStrList const& names) {
    // -1 means that the switch has not been read yet. The first AddFile reads it, and later calls
    // on this list keep that answer even if the configuration changes.
    if (m_record == -1)
        m_record = ReadRecordSwitch() ? 1 : 0;
    if (m_record == 0)
        return mgNoErr;
    int32_t const at = Search(names);
    // A duplicate is reported to the caller here, whereas the other two lists pass over it
    // silently.
    if (at >= 0)
        return kAlreadyListedErr;
    auto copy = std::make_unique<CPStrList>();
    if (MgErr err = copy->CopyFrom(names))
        return err;
    try {
        // In an empty list Search answers -1, and ~-1 is 0, the front.
        m_names.insert(m_names.begin() + ~at, std::move(copy));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

bool MissingFileList::Contains(CPStrList const& names) const {
    return Search(names) >= 0;
}

FailedFileList::~FailedFileList() {
    FreeLastFirst(m_paths, [](Path_t** path) { FDestroyPath(&path); });
}

int32_t FailedFileList::Search(Path_t** path) const {
    return Bisect(m_paths, path, PathOrder);
}

void FailedFileList::AddFile(Path_t** path) {
    if (!path)
        return;
    int32_t const at = Search(path);
    if (at >= 0)
        return;
    // The list needs its own copy because its destructor destroys every path it holds. Without
    // memory the path is simply not recorded.
    Path_t** copy = CopyOf(path);
    if (!copy)
        return;
    try {
        m_paths.insert(m_paths.begin() + ~at, copy);
    } catch (std::bad_alloc const&) {
        // The insertion failed, so the list does not own the copy and it must be destroyed here.
        FDestroyPath(&copy);
    }
}

bool FailedFileList::Contains(Path_t** path) const {
    return path && Search(path) >= 0;
}

LoadReplaceList::~LoadReplaceList() {
    Clear();
}

void LoadReplaceList::Clear() {
    FreeLastFirst(m_pairs, [](Pair&) {});
}

int32_t LoadReplaceList::Search(LinkIdentity const& requested) const {
    return Bisect(m_pairs, requested, [](Pair const& e, LinkIdentity const& k) { return IdentityOrder(e.first, k); });
}

void LoadReplaceList::AddFile(LinkIdentity const& requested, LinkIdentity const& replacement) {
    int32_t const at = Search(requested);
    // The first replacement recorded for an identity stays; a later one is ignored.
    if (at >= 0)
        return;
    try {
        m_pairs.insert(m_pairs.begin() + ~at, Pair(requested, replacement));
    } catch (std::bad_alloc const&) {
        return;
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "LoadReplaceList::AddFile:" << " added " << requested
                                                      << " -> " << replacement;
}

bool LoadReplaceList::Map(LinkIdentity& id) const {
    int32_t const at = Search(id);
    if (at < 0)
        return false;
    // One step only: with A -> B and B -> C listed, A becomes B and not C. Without an entry the
    // identity is left unchanged.
    id = m_pairs[static_cast<std::size_t>(at)].second;
    return true;
}

void LoadReplaceList::CollectReplacementBuckets(LinkIdentity const& id, std::vector<int16_t>* buckets) const {
    if (!buckets)
        return;
    int32_t const own = id.GetHash();
    for (Pair const& pair : m_pairs) {
        if (!(pair.first == id))
            continue;
        // Hashes that LinkBucket accepts run from 0 to 750, so they fit in 16 bits.
        auto const hash = static_cast<int16_t>(pair.second.GetHash());
        // Leaves out the bucket of the identity itself and those already in *buckets, which may
        // hold entries from earlier calls.
        if (hash != own && std::find(buckets->begin(), buckets->end(), hash) == buckets->end())
            buckets->push_back(hash);
    }
}

bool FoundFolderListContains(Path_t** path, std::vector<Path_t**> const& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (FPathEqual(*it, path))
            return true;
    return false;
}

void AddFoundFolder(Path_t** file) {
    if (!gLoadState || !file)
        return;
    Path_t** folder = FEmptyPath(nullptr);
    if (!folder)
        return;
    static unsigned char const kStar[] = "\x01*";
    // The first byte of kStar is its length. With gFoundVIStar set, a file b.vi in folder a is
    // recorded as a followed by "*", otherwise as a alone.
    bool const made = FDirName(file, folder) == mgNoErr && (!gFoundVIStar || FAppendName(folder, kStar) == mgNoErr);
    // The load state takes the folder over only when the insertion succeeds; in every other case,
    // a duplicate included, it is still owned here and destroyed.
    if (!made || FoundFolderListContains(folder, gLoadState->FoundFolders()) ||
        gLoadState->InsertFoundFolder(folder) != mgNoErr)
        FDestroyPath(&folder);
}
