// Tag lists: the cached names of one I/O class and target, a master list of
// records and the view of the filter that asked last. Each class of the
// family serves some kinds and has its own selection rule, glyphs and
// special items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "IO/tags/TagIPList.h"
#include "IO/tags/TagTypes.h"

// The ids of a class's special items.
struct TagSpecialItems {
    int32_t const* ids = nullptr;
    int32_t count = 0;
};

class TagList {
public:
    TagList(CompatibilityTagInfo const& info, unsigned char const* targetURL, uint32_t now);
    virtual ~TagList();
    TagList(TagList const&) = delete;
    TagList& operator=(TagList const&) = delete;

    // Non-zero when master changed.
    virtual int32_t Master_Update(CompatibilityTagInfo const& request) = 0;
    virtual int32_t Filter_UpdateNeeded(CompatibilityTagInfo const& request, int32_t showAll);
    // 0, or 2 when memory runs out.
    virtual int32_t Filter_Build(CompatibilityTagInfo const& request, int32_t showAll);
    virtual int32_t Filter_AddTo(int32_t position, CompatibilityTagInfo const& request, int32_t showAll);
    virtual int32_t GetGlyph(TagRec const* rec, int32_t kind) const;
    virtual int32_t SpecialItemBeginSize();
    virtual int32_t SpecialItemEndSize();
    virtual int32_t GetSpecialBeginItem(int32_t index);
    virtual int32_t GetSpecialEndItem(int32_t index);
    virtual TagRec const* Filter_GetMatchingRec(LStrHandle name);
    // 1 when the client must be sent the list.
    virtual int32_t UpdateForRemote(CompatibilityTagInfo const& request, unsigned char const* address, int32_t id);
    virtual void MarkIPForUpdate(unsigned char const* address, int32_t id);
    virtual TagRec* Master_GetMatchingRec(LStrHandle name);
    virtual void Master_Sort();

    // The record at position i of the view, null out of range.
    TagRec const* GetFilteredRec(int32_t i) const;
    int32_t FilteredCount() const { return static_cast<int32_t>(m_filtered.size()); }
    CompatibilityTagInfo GetInfo() const { return m_info; }
    unsigned char const* GetTargetURL() const { return m_targetURL; }
    // Master records with (flags & 0xFFFFF000 & mask) != 0; *first the first
    // such position, *last the one after the last (both the end for none).
    int32_t CountMasterRecs(uint32_t mask, int32_t* first, int32_t* last) const;
    std::vector<TagRec> const& Master() const { return m_master; }
    int32_t State() const { return m_state; }
    uint32_t LastUpdate() const { return m_lastUpdate; }
    void SetLastUpdate(uint32_t tick) { m_lastUpdate = tick; }
    TagInfoList& ServedFilters() { return m_servedFilters; }
    TagIPList* RemoteClients() const { return m_remoteClients.get(); }

    // Keeps the VISA records searched and drops the previous merge's session
    // records (everything for kind 22 or without searched records), then
    // adds the open VISA sessions; 0.
    int32_t MergeOpenSessions(CompatibilityTagInfo const& request);

    // The separator shared by every list, made on first use.
    static TagRec const* GetSeparatorRec();
    static void ReleaseSeparator();

protected:
    // The grouping key of a record in the view and the sort key.
    virtual uint32_t GroupKey(uint32_t flags) const { return flags & kTagCategoryMask; }
    virtual uint32_t SortKey(uint32_t flags) const { return flags & kTagCategoryMask; }
    virtual bool NamesMatch(LStrHandle a, LStrHandle b) const;
    virtual TagSpecialItems BeginItems() const { return {}; }
    virtual TagSpecialItems EndItems() const { return {}; }

    // Master resized to n records: surplus ones freed, new ones empty; 0 or 2.
    MgErr ResizeMaster(size_t n);
    void RemoveMasterAt(size_t i);
    // Appends a record named after the text; 0 or 2.
    MgErr AppendRec(LStrHandle name, uint32_t flags);
    std::vector<TagRec>& MasterRecs() { return m_master; }
    // The view points into master: once master changes it is emptied and
    // built again at the next request.
    void MarkViewStale();

private:
    std::vector<TagRec> m_master;
    std::vector<TagRec const*> m_filtered;
    CompatibilityTagInfo m_info;
    int32_t m_state = 0;
    bool m_viewStale = false;
    unsigned char m_targetURL[256] = {};
    uint32_t m_lastUpdate = 0;
    std::unique_ptr<TagIPList> m_remoteClients;
    TagInfoList m_servedFilters;
};

// The field tests of the selection rules: a test fails when the request's
// displayFilter selects the field and the indices differ.
bool TagTypeClassPasses(TagRec const& r, CompatibilityTagInfo const& q);
bool TagSubTypeClassPasses(TagRec const& r, CompatibilityTagInfo const& q);
bool TagDevicePasses(TagRec const& r, CompatibilityTagInfo const& q);
bool TagListedFor(TagRec const& r, int32_t showAll);

// The list of the class that serves the request's kind; null for a kind that
// no class serves (5, 17, 19, 20, 21 and others).
std::unique_ptr<TagList> NewTagListForKind(CompatibilityTagInfo const& info, unsigned char const* targetURL,
                                           uint32_t now);
