// The lists a load keeps so that its file searches never repeat: the names
// searched for and not found, the paths whose load failed, and the
// identities found under another name or place. Each is sorted by its own
// order, searched by bisection and free of duplicates; each owns its
// elements. They live and die with their load state.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "manager/config/ZBConfigSettings.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"
#include "vi/LinkIdentity.h"

struct Path_t;

// Names searched for and not found. The record switch is read from
// "loadAlwaysSearches" by the first AddFile (absent: on); with it off
// nothing is recorded.
class MissingFileList {
public:
    MissingFileList() = default;
    ~MissingFileList();
    MissingFileList(MissingFileList const&) = delete;
    MissingFileList& operator=(MissingFileList const&) = delete;

    // 0 when recorded or when recording is off, 4 when the names (ignoring
    // case) are listed already, else the insertion's error.
    MgErr AddFile(CPStrList const& names);
    bool Contains(CPStrList const& names) const;
    int32_t Size() const { return static_cast<int32_t>(m_names.size()); }
    // The i-th name list in the list's order.
    CPStrList const& At(int32_t i) const { return *m_names[static_cast<std::size_t>(i)]; }
    // -1 until the first AddFile, then 0 (off) or 1.
    int32_t RecordSwitch() const { return m_record; }

private:
    // The index of the names or the complement of their insertion point.
    int32_t Search(CPStrList const& names) const;

    std::vector<std::unique_ptr<CPStrList>> m_names;
    int32_t m_record = -1;
};

// Paths whose load failed, in lexical order; paths that differ only in case
// name other files here and are listed apart.
class FailedFileList {
public:
    FailedFileList() = default;
    ~FailedFileList();
    FailedFileList(FailedFileList const&) = delete;
    FailedFileList& operator=(FailedFileList const&) = delete;

    // Records a copy; nothing for null or a listed path.
    void AddFile(Path_t** path);
    bool Contains(Path_t** path) const;
    int32_t Size() const { return static_cast<int32_t>(m_paths.size()); }
    Path_t** At(int32_t i) const { return m_paths[static_cast<std::size_t>(i)]; }

private:
    int32_t Search(Path_t** path) const;

    std::vector<Path_t**> m_paths;
};

// Identities asked for and the identities found in their place, sorted by
// the asked identity (names ignoring case, then context).
class LoadReplaceList {
public:
    using Pair = std::pair<LinkIdentity, LinkIdentity>;

    LoadReplaceList() = default;
    ~LoadReplaceList();
    LoadReplaceList(LoadReplaceList const&) = delete;
    LoadReplaceList& operator=(LoadReplaceList const&) = delete;

    // Nothing when requested is listed already: its first replacement stays.
    void AddFile(LinkIdentity const& requested, LinkIdentity const& replacement);
    // Replaces id by its replacement when it is listed as a requested one.
    bool Map(LinkIdentity& id) const;
    // Appends to buckets the hash buckets of the replacements of id that
    // differ from id's own bucket and are not in the set yet.
    void CollectReplacementBuckets(LinkIdentity const& id, std::vector<int16_t>* buckets) const;
    // The pairs in the list's order.
    std::vector<Pair> const& Pairs() const { return m_pairs; }
    void Clear();

private:
    int32_t Search(LinkIdentity const& requested) const;

    std::vector<Pair> m_pairs;
};

// Adds the folder of a file found by search to the found-folder list of the
// load under way (with "*" appended when "<foundvi>" is searched
// recursively, gFoundVIStar); nothing without a load or when the folder is
// listed.
void AddFoundFolder(Path_t** file);
// True when a path of the list equals the path.
bool FoundFolderListContains(Path_t** path, std::vector<Path_t**> const& list);
