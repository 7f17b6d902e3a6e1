// The depot: the one owner of every tag list, which finds a list by kind and
// target and decides when its master is refreshed and its view rebuilt.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "IO/tags/TagList.h"

class ZBContext;

// Answers of GetTagList.
inline constexpr MgErr kTagListNothingNew = 1;
inline constexpr MgErr kTagListNoOutput = 5;
inline constexpr MgErr kTagListNoList = 7;

class TagListDepot {
public:
    // The depot, made under the tag-list lock on first call; null when memory
    // runs out.
    static TagListDepot* GetInstance();
    // The depot when one exists; read without the lock.
    static TagListDepot* Existing() { return m_instance.load(std::memory_order_acquire); }
    // Teardown: every list, the separator, the depot, the string table and
    // the tag-list lock.
    static void Destroy();

    // The list of the request's kind and the target URL (and type class for
    // kind 7), made when create is set and a class serves the kind.
    TagList* FindTagList(CompatibilityTagInfo const& request, int32_t create, unsigned char const* targetURL,
                         int32_t* created);
    // 0 the view is ready for this filter; 1 this filter's view was handed out
    // since master last changed; 5 no out pointer; 7 no list for the kind.
    MgErr GetTagList(ZBContext* context, CompatibilityTagInfo const& request, int32_t showAll, int32_t doUpdate,
                     TagList** out);
    // The same for the lists of a target URL.
    MgErr GetTagListForURL(unsigned char const* targetURL, CompatibilityTagInfo const& request, int32_t showAll,
                           int32_t doUpdate, TagList** out);
    void MarkIPForUpdate(unsigned char const* address, int32_t id);
    int32_t ListCount() const { return static_cast<int32_t>(m_lists.size()); }

private:
    TagListDepot() = default;

    static std::atomic<TagListDepot*> m_instance;
    std::vector<std::unique_ptr<TagList>> m_lists;
};

// The URL of the context's target into the Pascal string (empty without one).
void TagTargetURLOf(ZBContext* context, unsigned char* url);
