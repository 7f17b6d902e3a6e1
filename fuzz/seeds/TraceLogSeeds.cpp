// Seeds of the trace-log parser: logs recorded and uploaded by the platform's
// event log (header with tasks and interrupt routines, task names, switches,
// time-stamp rollovers and user events, among them those the parser treats
// apart), and logs of the system's own events, which only the target records.
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SeedCorpus.h"
#include "platform/PlatformEventLog.h"
#include "platform/PlatformTasks.h"

namespace {

constexpr char kTarget[] = "TraceLogFuzz";
constexpr char kDevice[] = "/seedlog";

// Time stamps that count up in large steps from just below a wrap of the
// low word, so that a log holds rollovers. The count is 32-bit: the PowerPC
// build has no lock-free 64-bit atomics.
std::atomic<uint32_t> s_ticks{0};
uint64_t SeedClock() {
    return 0xC0000000ULL + uint64_t{s_ticks.fetch_add(1)} * 0x10000000ULL;
}

Bytes Word(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

void LogFromTask(void*) {
    char const text[] = "from a task";
    evtLogPoint(7, taskIdSelf(), sizeof text - 1, text);
}

// Records what log asks for and uploads it; the uploaded bytes, their
// trailing zeros cut to the 16 that end a parse.
template <class Log>
Bytes Recorded(uint32_t classes, Log log) {
    s_ticks = 0;
    PlatformHighResTimestampSetSource(SeedClock);
    WV_LOG_LIST_ID list = wvCurrentLogListGet();
    if (!list)
        list = wvLogListCreate();
    rBuffCreateParamsType params{memSysPartId, 2, 4, 16384, 16384, nullptr, RBUFF_WRAPAROUND};
    WV_LOG_ID id = wvLogCreate(list, rBuffCreate(&params));
    wvEvtClassSet(classes);
    wvEvtLogStart();
    log();
    wvEvtLogStop();
    wvEvtClassClear(classes);
    std::vector<char> device(65536, 0);
    Bytes out;
    if (id && memDevCreate(kDevice, device.data(), static_cast<int32_t>(device.size())) == OK) {
        UPLOAD_ID path = wvFileUploadPathCreate((std::string(kDevice) + "/log").c_str(), 0);
        if (path) {
            wvUploadStop(wvUploadStart(id, path, 0));
            wvFileUploadPathClose(path);
        }
        memDevDelete(kDevice);
        std::size_t end = device.size();
        while (end > 0 && device[end - 1] == 0)
            --end;
        out.assign(device.begin(), device.begin() + static_cast<std::ptrdiff_t>(end));
        out.resize(out.size() + 16, 0);
    }
    if (id)
        wvLogDelete(list, id);
    PlatformHighResTimestampSetSource(nullptr);
    return out;
}

void PlatformLogs(SeedCorpus& corpus) {
    int32_t const self = taskIdSelf();
    auto userEvents = [self] {
        char const text[] = "user data";
        evtLogPoint(1, self, sizeof text - 1, text);
        evtLogPoint(2, self, 0, nullptr);  // logging on
        evtLogPoint(300, 0x5000, 3, "abc");  // a task the system does not know
        evtLogPoint(9, self, 4, "wxyz");
        // A rename: the task, the name's length, the name.
        Bytes const rename = Concat({Word(static_cast<uint32_t>(self)), Word(6), BytesOf("seeder")});
        evtLogPoint(14, self, static_cast<int32_t>(rename.size()), rename.data());
        evtLogPoint(20, self, 0, nullptr);  // the thread information
        int32_t const task = taskSpawn("tSeedLogger", 120, 0, 0, LogFromTask, nullptr);
        while (task != -1 && taskIsReady(task))
            taskDelay(1);
        if (task != -1)
            taskDelete(task);
        evtLogPoint(kWvHighestUserEvent, self, 1, "z");
    };
    corpus.Add(kTarget, "recorded-every-class", Recorded(WV_CLASS_1 | WV_CLASS_2 | WV_CLASS_3, userEvents));
    corpus.Add(kTarget, "recorded-without-switches", Recorded(WV_CLASS_3, userEvents));
    corpus.Add(kTarget, "recorded-logging-off", Recorded(WV_CLASS_1, [self] {
                   evtLogPoint(1, self, 2, "ab");
                   evtLogPoint(4, self, 4, "off!");  // logging off ends the trace
                   evtLogPoint(1, self, 2, "cd");
               }));
}

// A log of the system's events, built field by field as the target records
// them: the header, then each event the parser reads.
class SystemLog {
public:
    SystemLog& Id(uint16_t id) {
        m_bytes.push_back(uint8_t(id >> 8));
        m_bytes.push_back(uint8_t(id));
        return *this;
    }
    SystemLog& W(uint32_t v) {
        Bytes const w = Word(v);
        m_bytes.insert(m_bytes.end(), w.begin(), w.end());
        return *this;
    }
    SystemLog& Text(std::string const& s) {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    SystemLog& Words(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            W(0x100 * (i + 1));
        return *this;
    }
    SystemLog& Task(uint16_t id, int32_t priority, int32_t task, std::string const& name) {
        Id(id).W(0).W(uint32_t(priority)).W(0).W(uint32_t(task)).W(0).W(0).W(uint32_t(name.size()));
        return Text(name);
    }
    // The header: revision, the clock, the tasks, the interrupt routines and
    // the sub-records that are read past.
    SystemLog& Header() {
        Id(kWvEventHeader).W(kWvHeaderRevision);
        Id(kWvHeaderConfig).W(1000000).W(0xFFFFFFFF).W(1).W(1000);
        Task(kWvHeaderTask, 100, 11, "tMain");
        Task(kWvHeaderTask, 200, 12, "tWorker");
        Task(kWvHeaderTask, 254, 13, "tIgnored");
        Id(kWvHeaderIsr).W(1).W(0).W(9).Text("isrTimer").Text(std::string(1, '\0'));
        Id(kWvHeaderIsr).W(2).W(0).W(25).Text("ethernetInterruptHandler").Text(std::string(1, '\0'));
        Id(0).W(0).W(3).W(0).W(0).Text("abc");
        Id(7).W(0);
        Id(16).W(0).W(0).W(0).W(2).Text("xy");
        return *this;
    }
    Bytes End() {
        Bytes out = m_bytes;
        out.resize(out.size() + 16, 0);
        return out;
    }

private:
    Bytes m_bytes;
};

void SystemLogs(SeedCorpus& corpus) {
    SystemLog all;
    all.Header();
    all.Id(52).W(10).W(11).W(100);          // switch to a task
    all.Id(54).W(11).W(12).W(300);          // and to the idle priority
    all.Id(10002).W(12).W(0);               // the task sleeps
    all.Id(52).W(13).W(12).W(200);          // and wakes on its switch
    all.Id(102 + 5).W(14);                  // an interrupt enters
    all.Id(10012).W(15).W(0).W(0).W(0);     // events of the serving routine
    all.Id(10014).W(16).W(0).W(0).W(0);
    all.Id(10015).W(17).W(0).W(0).W(0);
    all.Id(100).W(18);                      // and leaves
    all.Id(101).W(19);
    all.Id(56).W(20);                       // idle
    all.Id(10000).W(21).Words(4).W(12);     // task created
    all.Id(10001).W(22).W(0).W(12);         // task ended
    all.Id(10003).W(23).Words(3);           // a system event
    all.Id(10043).W(24).W(11);
    all.Id(10044).W(25).W(0).W(12);
    all.Id(10062).W(26).W(0).W(7).Words(3);
    all.Id(10064).W(27).W(1);               // an interrupt routine destroyed
    for (uint16_t id = 10065; id <= 10073; ++id) {
        all.Id(id).Id(0).W(28);
        for (uint16_t k = 10065; k < id; ++k)
            all.W(0);
    }
    all.Id(10082).W(29).W(4).Text("abcd").W(0).W(0).W(2).Text("ef");
    all.Id(10200).Words(7).W(3).Text("ghi");
    all.Task(kWvEventTaskName, 90, 14, "tLate");
    all.Task(kWvEventTaskName, 95, 11, "tMainRenamed");
    all.Id(kWvEventRollover).W(0);
    // Events that are read past, one of every body length.
    all.Id(48).Id(57).W(1).Id(53).Words(2).Id(604).Words(3).Id(61).Words(4).Id(10010).Words(5).Id(10023).Words(6);
    all.Id(kWvEventUserBase + 3).W(30).W(11).W(2).Text("ok");
    corpus.Add(kTarget, "system-events", all.End());

    // Events that end the trace: a control event, an unknown one, one that
    // runs past the end, and the end itself.
    struct Ending {
        char const* name;
        Bytes event;
    } const endings[] = {
        {"control-event", {0, 8}},
        {"unknown-event", {0x27, 0x0F}},
        {"truncated-event", {0x27, 0x10, 0, 0, 0, 1, 0, 0, 0, 0x0B, 0x7F, 0xFF, 0xFF, 0xFF, 'x'}},
    };
    for (Ending const& e : endings) {
        SystemLog log;
        log.Header();
        Bytes bytes = log.End();
        bytes.insert(bytes.end() - 16, e.event.begin(), e.event.end());
        if (std::string(e.name) == "truncated-event")
            bytes.resize(bytes.size() - 16);
        corpus.Add(kTarget, e.name, bytes);
    }
}

}  // namespace

void WriteTraceLogSeeds(SeedCorpus& corpus) {
    if (!RegisterTraceInterruptRoutines())
        std::fprintf(stderr, "the interrupt routines have other ids than the trace-log target's\n");
    PlatformLogs(corpus);
    SystemLogs(corpus);
}
