#include "manager/memory/AllocTracker.h"

#include <atomic>
#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "manager/report/StackChain.h"
#include "manager/report/ThMutex.h"

namespace {

std::atomic<AllocTrackerFormatProc> s_formatter{nullptr};
std::atomic<LeakReportProc> s_leakReport{nullptr};

constexpr int kTitleMax = 49;
constexpr int kLineBufferSize = 2048;

enum DeactivateReason {
    kDuplicateItem = 1,
    kInternalFreeError,
    kInternalOutOfMemory,
    kNoExitFunction,
    kNoStatisticsFile,
    kNoErrorFile
};

char const* const kDeactivateLines[] = {
    "memdebug deactivated. Malloc returned same pointer twice.\n",
    "memdebug deactivated. Internal free error.\n",
    "memdebug deactivated. Internal out of memory.\n",
    "memdebug deactivated. Could not install exit function.\n",
    "memdebug deactivated. Could not open statistics file.\n",
    "memdebug deactivated. Could not open error file.\n",
};

struct ItemRecord {
    intptr_t item;
    long size;
    std::string sizeExpression;
    std::string file;
    long line;
    unsigned long allocNumber;
    StackChainFS<15> stack;
};

// The tracker's lock is a platform mutex rather than a ThMutex, so that the
// trackers of mutexes never see the trackers' own locks.
class TrackerLock {
public:
    explicit TrackerLock(PlatformMutex& m) : m_mutex(m) { m_mutex.Acquire(); }
    ~TrackerLock() { m_mutex.Release(); }
    TrackerLock(TrackerLock const&) = delete;
    TrackerLock& operator=(TrackerLock const&) = delete;

private:
    PlatformMutex& m_mutex;
};

}  // namespace

struct AllocTracker::State {
    PrintProc print = AllocTrackerDebugPrintCallback;
    void* context = nullptr;
    long skip = 0;
    char title[kTitleMax + 1] = {};
    bool deactivated = false;
    unsigned long totalItems = 0;
    std::map<intptr_t, ItemRecord> live;
    PlatformMutexVxWorks mutex;

    // Formats with the engine's printf.
    void Print(char const* format, ...);
    void PrintRecord(ItemRecord const& r);
    void Deactivate(DeactivateReason reason);
};

void AllocTracker::State::Print(char const* format, ...) {
    char buffer[kLineBufferSize];
    va_list args;
    va_start(args, format);
    if (AllocTrackerFormatProc const format_ = s_formatter.load())
        format_(buffer, sizeof buffer - 1, format, args);
    else
        std::vsnprintf(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    print(buffer, context);
}

void AllocTracker::State::PrintRecord(ItemRecord const& r) {
    Print("----------------------\nFile %-15s; Line %-5llu # ", r.file.c_str(),
          static_cast<unsigned long long>(r.line));
    Print("%6llu  %-20s            %6llu            0x%8llx", static_cast<unsigned long long>(r.size),
          r.sizeExpression.c_str(), static_cast<unsigned long long>(r.allocNumber),
          static_cast<unsigned long long>(r.item));
    Print("\n");
    // No symbols can be decoded on this target: frames print with an empty name.
    for (int32_t i = 0; i < r.stack.GetCount(); ++i)
        Print("0x%08llx - %s + 0x%x\n",
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(r.stack.GetBuffer()[i])), "", 0);
}

void AllocTracker::State::Deactivate(DeactivateReason reason) {
    Print("%s", kDeactivateLines[reason - 1]);
    live.clear();
    deactivated = true;
}

AllocTracker::~AllocTracker() {
    // Dispose is virtual, but during destruction this class's version runs, as it should.
    AllocTracker::Dispose();
}

void AllocTracker::Initialize(int skip) {
    if (m_state)
        return;
    State* s = new (std::nothrow) State;
    if (!s)
        return;
    s->skip = skip;
    if (s->mutex.Init() != mgNoErr) {
        delete s;
        return;
    }
    m_state = s;
}

void AllocTracker::Dispose() {
    if (!m_state)
        return;
    m_state->mutex.Uninit();
    delete m_state;
    m_state = nullptr;
}

void AllocTracker::RecordNewItemLong(intptr_t item, long size, char const* file, long line) {
    if (!m_state)
        return;
    TrackerLock lock(m_state->mutex);
    State& s = *m_state;
    if (s.deactivated)
        return;
    try {
        ItemRecord r{item, size, std::string(), file ? file : "", line, ++s.totalItems, {}};
        r.stack.Record(s.skip);
        auto [it, inserted] = s.live.try_emplace(item, std::move(r));
        if (!inserted) {
            s.Print("Duplicate pointer first returned in this context:\n");
            s.PrintRecord(it->second);
            s.Deactivate(kDuplicateItem);
        }
    } catch (std::bad_alloc const&) {
        s.Deactivate(kInternalOutOfMemory);
    }
}

void AllocTracker::RecordReleaseItem(intptr_t item) {
    if (!m_state)
        return;
    TrackerLock lock(m_state->mutex);
    if (!m_state->deactivated)
        m_state->live.erase(item);
}

int32_t AllocTracker::GetNumUnreleasedObjs() {
    if (!m_state)
        return 0;
    TrackerLock lock(m_state->mutex);
    return static_cast<int32_t>(m_state->live.size());
}

int32_t AllocTracker::VerifyItem(intptr_t item) {
    if (!m_state)
        return 0;
    TrackerLock lock(m_state->mutex);
    return !m_state->deactivated && m_state->live.count(item) ? 1 : 0;
}

// Frames are never decoded on this target, so `detail` changes nothing.
void AllocTracker::DumpStatistics(char const* title, PrintProc print, void* context, bool) {
    if (!m_state)
        return;
    TrackerLock lock(m_state->mutex);
    State& s = *m_state;
    s.print = print ? print : AllocTrackerDebugPrintCallback;
    s.context = context;
    std::size_t const titleLength = title ? std::min(std::strlen(title), sizeof s.title - 1) : 0;
    std::memcpy(s.title, title ? title : "", titleLength);
    s.title[titleLength] = 0;
    if (!s.deactivated) {
        s.Print("****************************************\n");
        s.Print("** List of currently allocated %-20s  **\n", s.title);
        s.Print("****************************************\n");
        s.Print("                                     Size  Size Expression     Content String      Alloc Number\n");
        int listed = 0;
        for (auto const& [item, record] : s.live) {
            s.PrintRecord(record);
            ++listed;
        }
        s.Print("\nNumber of unfreed items: %d\n", listed);
        if (!s.live.empty())
            s.Print("\n%llu %s\n", static_cast<unsigned long long>(s.live.size()), s.title);
    }
    s.print = AllocTrackerDebugPrintCallback;
    s.context = nullptr;
}

AllocTracker* NewAllocTracker() {
    AllocTracker* t = new (std::nothrow) AllocTracker;
    if (t)
        t->Initialize(3);
    return t;
}

void DisposeAllocTracker(AllocTracker* tracker) {
    if (!tracker)
        return;
    tracker->Dispose();
    delete tracker;
}

void AllocTrackerDebugPrintCallback(char const* text, void*) {
    std::fprintf(stderr, "%s", text);
}

void SetAllocTrackerFormatter(AllocTrackerFormatProc proc) { s_formatter = proc; }

void SetLeakReportProc(LeakReportProc proc) { s_leakReport = proc; }

void ReportLeaks(AllocTracker* tracker, int32_t expected, char const* name, char const* fileName) {
    if (LeakReportProc const report = s_leakReport.load())
        report(tracker, expected, name, fileName);
}
