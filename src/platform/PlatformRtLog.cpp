/*
 * Keeps one process-wide deque of log entries behind a mutex and hands readers private copies of
 * it. A writer builds its entry without the lock, then takes it just to number and append the
 * entry. A reader passes the last position it saw, receives a list of the newer entries and reads
 * that list without locking, since no writer touches it. The list belongs to the reader until
 * RtLog_listDelete. Memory exceptions are caught before they cross the C interface.
 */
#include "platform/PlatformRtLog.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

struct RtLogEntry {
    RtLogMessage message;
    std::string text;
    std::string context;
};

struct RtLogList {
    std::vector<RtLogEntry> entries;
};

namespace {

struct RtLog {
    std::mutex mutex;
    std::deque<RtLogEntry> entries;
    uint32_t lastPosition = 0;
};

RtLog& Log() {
    static RtLog log;
    return log;
}

std::string Bounded(char const* text) {
    if (!text)
        return {};
    std::string s(text);
    // The cut is by bytes, so a multi-byte character at the limit may be split.
    if (s.size() > kRtLogTextLimit)
        s.resize(kRtLogTextLimit);
    return s;
}

RtLogEntry const* EntryAt(RtLogList const* list, uint32_t index) {
    return list && index < list->entries.size() ? &list->entries[index] : nullptr;
}

// The pointer leads into the list's own string and dies with the list. An empty text gives a
// non-null pointer and length 0, while a missing entry gives null and length 0.
char const* Text(std::string const* s, uint32_t* length) {
    if (length)
        *length = s ? static_cast<uint32_t>(s->size()) : 0;
    return s ? s->data() : nullptr;
}

}  // namespace

extern "C" int32_t RtLog_listLog(int32_t severity, int32_t code, int32_t source, char const* text,
                                 char const* context) {
    try {
        RtLogEntry entry;
        auto const now = std::chrono::system_clock::now().time_since_epoch();
        auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
        auto const nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds);
        // The seconds are split over two words: 5000000000 becomes high 1 and low 705032704.
        auto const secs = static_cast<uint64_t>(seconds.count());
        uint32_t* const w = entry.message.words;
        w[1] = kRtLogMessageWords;
        w[2] = static_cast<uint32_t>(code);
        w[3] = static_cast<uint32_t>(severity);
        w[4] = static_cast<uint32_t>(source);
        w[5] = static_cast<uint32_t>(secs >> 32);
        w[6] = static_cast<uint32_t>(secs);
        w[7] = static_cast<uint32_t>(nanos.count());
        // This is a thread id hash cut to 32 bits, so it won't match the system's thread numbers
        // and two threads could share a value.
        w[8] = static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
        entry.text = Bounded(text);
        entry.context = Bounded(context);
        RtLog& log = Log();
        std::lock_guard<std::mutex> lock(log.mutex);
        // Numbering under the same lock as the append keeps the deque sorted by position, which
        // RtLog_listCopy relies on. The first entry gets 1, so a reader starting at 0 misses
        // nothing still held.
        w[0] = ++log.lastPosition;
        log.entries.push_back(std::move(entry));
        if (log.entries.size() > kRtLogCapacity)
            log.entries.pop_front();
        return 0;
    } catch (std::bad_alloc const&) {
        return -1;
    }
}

extern "C" RtLogList* RtLog_listCopy(uint32_t* position) {
    uint32_t const after = position ? *position : 0;
    RtLogList* const list = new (std::nothrow) RtLogList;
    if (!list)
        return nullptr;
    try {
        RtLog& log = Log();
        std::lock_guard<std::mutex> lock(log.mutex);
        // Entries already dropped are simply absent: after 8193 writes the oldest left has
        // position 2, and a reader at 0 starts there.
        auto const first = std::find_if(log.entries.begin(), log.entries.end(),
                                        [after](RtLogEntry const& e) { return e.message.words[0] > after; });
        list->entries.assign(first, log.entries.end());
    } catch (std::bad_alloc const&) {
        delete list;
        return nullptr;
    }
    // The position moves only after the copy succeeded, so a reader that got null can retry from
    // the same place.
    if (position && !list->entries.empty())
        *position = list->entries.back().message.words[0];
    return list;
}

extern "C" uint32_t RtLog_listMessageCount(RtLogList const* list) {
    return list ? static_cast<uint32_t>(list->entries.size()) : 0;
}

extern "C" int32_t RtLog_listMessage(RtLogList const* list, uint32_t index, RtLogMessage* message) {
    RtLogEntry const* const entry = EntryAt(list, index);
    if (!entry || !message)
        return -1;
    *message = entry->message;
    return 0;
}

extern "C" char const* RtLog_listMessageInfo(RtLogList const* list, uint32_t index, uint32_t* length) {
    RtLogEntry const* const entry = EntryAt(list, index);
    return Text(entry ? &entry->text : nullptr, length);
}

extern "C" char const* RtLog_listMessageContext(RtLogList const* list, uint32_t index, uint32_t* length) {
    RtLogEntry const* const entry = EntryAt(list, index);
    return Text(entry ? &entry->context : nullptr, length);
}

extern "C" uint32_t RtLog_listStringCount(RtLogList const* list) {
    size_t longest = 0;
    if (list)
        for (RtLogEntry const& e : list->entries)
            longest = std::max({longest, e.text.size(), e.context.size()});
    return static_cast<uint32_t>(longest);
}

extern "C" void RtLog_listDelete(RtLogList* list) {
    delete list;
}

void PlatformRtLogClear() {
    RtLog& log = Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    // lastPosition stays as it is; restarting it would hide new entries from readers holding a
    // higher position.
    log.entries.clear();
}
