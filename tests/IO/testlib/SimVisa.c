/* The VISA simulator of the instrument tests: a resource manager over a table
   of resources (serial, GPIB, GPIB-VXI, a remote one, a register-based VXI
   device with a real mapped window, USB), message-based reads from queued
   responses, a journal of the calls, and statuses injected per function.
   Asynchronous jobs and posted events finish on worker threads after a
   configured delay (or never); a job that termination does not stop writes
   into the caller's buffer late. Event waits block on a condition.
   Exports the library's functions and the zbsim_visa_ controls only. Built
   also without the asynchronous functions (ZBSIM_NO_ASYNC) and without
   viOpenDefaultRM (ZBSIM_NO_OPENRM). */
#pragma GCC diagnostic ignored "-Wunused-parameter"

#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "IO/instruments/VisaTypes.h"
#include "SimLeave.h"

/* Keeps the simulated bus in static tables of resources, sessions, injected statuses and jobs,
   which the VISA calls work on under g_lock. A typical call locks, looks up its session, takes an
   injected status, adds a journal line and leaves through LEAVE. Asynchronous transfers and posted
   events are jobs on their own threads; they take the same lock, queue an event on the session and
   signal g_cond, on which viWaitOnEvent sleeps. Call zbsim_visa_reset first, because it fills the
   resource table. */
#define EXPORT __attribute__((visibility("default")))

enum {
    kMaxResources = 16,
    kMaxSessions = 64,
    kMaxResponses = 8,
    kResponseSize = 256,
    kJournalSize = 16384,
    kMaxInjections = 16,
    kWindowSize = 64,
    kMaxAttrs = 8,
    kMaxEnabled = 64,
    kMaxQueued = 16,
    kMaxJobs = 32,
    kUsbDataSize = 3,
};

/* State held here belongs to the resource, not to a session: two sessions opened on one name share
   its responses and these attributes, while the timeout and the mapping are kept per session. */
typedef struct {
    char name[kViDescSize];
    /* Kept apart from name, so that viGetAttribute can report a text other than the one viOpen and
       viFindRsrc match. */
    char reported[kViDescSize]; /* the resource-name attribute */
    uint16_t intfType;
    uint16_t intfNum;
    uint16_t parentNum;
    uint16_t winAccess;
    uint16_t termCharEn;
    int messageBased;
    /* A queue with the oldest response at index 0. The lengths are stored beside it because a
       response may contain zero bytes. */
    char responses[kMaxResponses][kResponseSize];
    uint32_t responseLengths[kMaxResponses];
    int responseCount;
} Resource;

/* kFree has to stay 0: clearing g_sess with memset is what frees all the sessions in
   zbsim_visa_reset. */
enum { kFree, kRM, kInstr, kFind, kEvent };

typedef struct {
    ViEventType type;
    ViEvent context;
} QueuedEvent;

/* One layout serves all kinds of session, and kind tells which fields count. NewSession clears the
   slot, so a field not set afterwards is 0. */
typedef struct {
    int kind;
    int rsrc;      /* kInstr */
    uint16_t mode; /* kRM: the find mode */
    uint32_t timeout;
    int mapped;
    /* Indexes into g_rsrc in table order. There is room for the whole resource table, so filling
       it in viFindRsrc needs no bound check. */
    int matches[kMaxResources]; /* kFind */
    int matchCount;
    int next;
    ViAttr attrs[kMaxAttrs];
    ViAttrState values[kMaxAttrs];
    int attrCount;
    ViEventType enabled[kMaxEnabled]; /* kInstr: queued types */
    int enabledCount;
    /* Oldest first. An entry holds a kEvent session in g_sess, which must be freed when the entry
       is dropped or passed on to the caller when it is taken. */
    QueuedEvent queue[kMaxQueued];
    int queueCount;
    ViEventType evType; /* kEvent: what the context tells */
    ViStatus evStatus;
    uint32_t evCount;
    ViJobId evJob;
} Session;

/* A transfer or a posted event finishing on its own thread. */
enum { kRunning, kTerminated, kCancelled };
/* StartJob sets used and the job's thread sets finished at its end. The slot stays used until the
   thread has been joined, because the thread handle is kept here. */
typedef struct {
    int used;
    int finished;
    /* kTerminated still posts a completion event, with an abort status; kCancelled ends the thread
       without posting. */
    int stop;
    int read; /* 1 read, 0 write, -1 a posted event */
    ViSession vi;
    int rsrc;
    ViJobId id;
    void* buf;
    uint32_t count;
    ViEventType postType;
    int never;
    /* Set by the Reap that has taken the thread handle, so that StartJob or another Reap does not
       join the same thread again. */
    int reaping;
    /* Meaningful only while never is 0. */
    struct timespec due;
    pthread_t thread;
} Job;

typedef struct {
    char function[32];
    ViStatus status;
    /* 0 marks a used-up entry, whose slot zbsim_visa_inject_status may fill again. */
    int times; /* -1: every call */
} Injection;

/* The name is fixed by the LEAVE macro, which unlocks g_lock. */
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static Resource g_rsrc[kMaxResources];
static int g_rsrcCount;
static Session g_sess[kMaxSessions];
static Injection g_inject[kMaxInjections];
static int g_injectCount;
static char g_journal[kJournalSize];
static size_t g_journalLength;
static uint8_t g_window[kWindowSize];
/* An upper bound on the bytes of a control-in. 0xFFFF is the largest uint16_t, so it limits
   nothing. */
static uint16_t g_usbInCount = 0xFFFF;
static int g_keyCounter;
/* Runs outside g_lock, so a hook may block or call into the simulator. */
static void (*g_openHook)(void);
static uint32_t g_overcount;
/* The one condition for job threads, event waiters and zbsim_visa_settle. Signals are therefore
   broadcasts, and a waiter has to test its own state again after waking. */
static pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;
static Job g_jobs[kMaxJobs];
static ViJobId g_nextJob;
static int32_t g_asyncDelay;
static ViStatus g_terminateStatus;
static uint32_t g_waitCalls;

/* Session numbers run from 0x1000 to 0x103F, which leaves 0 free to mean no session. */
#define SESSION_BASE 0x1000u

/* Appends one line and its newline; the caller holds the lock. A line that no longer fits into the
   journal is dropped whole, not cut, though a shorter one after it may still go in. */
static void Journal(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    /* vsnprintf returns the length the full text would have had, so n must be cut before it serves
       as an index. At most 510 characters stay, followed by the newline. */
    if ((size_t)n > sizeof line - 2)
        n = (int)sizeof line - 2;
    line[n++] = '\n';
    if (g_journalLength + (size_t)n < kJournalSize) {
        memcpy(g_journal + g_journalLength, line, (size_t)n);
        g_journalLength += (size_t)n;
        g_journal[g_journalLength] = 0;
    }
}

/* Answers the new index, or -1 when the table is full. Duplicate names are not refused;
   FindResource then gives the first of them. */
static int AddResource(const char* name, uint16_t type, uint16_t num, int messageBased) {
    if (g_rsrcCount >= kMaxResources)
        return -1;
    Resource* r = &g_rsrc[g_rsrcCount];
    /* The slot may hold data from before a reset, which only sets the count to 0. The cleared
       bytes also terminate the two strncpy copies below, which leave the last byte alone. */
    memset(r, 0, sizeof *r);
    strncpy(r->name, name, kViDescSize - 1);
    strncpy(r->reported, name, kViDescSize - 1);
    r->intfType = type;
    r->intfNum = num;
    r->winAccess = kViWinAccessNotMapped;
    r->messageBased = messageBased;
    return g_rsrcCount++;
}

/* Ignores case, so "gpib0::5::instr" finds "GPIB0::5::INSTR". Wildcards are not expanded here;
   that is Match's work. */
static int FindResource(const char* name) {
    for (int i = 0; i < g_rsrcCount; ++i)
        if (strcasecmp(g_rsrc[i].name, name) == 0)
            return i;
    return -1;
}

/* The injected status of the function, used up once; 0 when none. */
static ViStatus Injected(const char* function) {
    /* The first entry with uses left wins, so an entry with times -1 hides later ones for the same
       function. With times 2, two calls get the status and the third gets 0, unless another entry
       matches. */
    for (int i = 0; i < g_injectCount; ++i) {
        Injection* in = &g_inject[i];
        if (in->times != 0 && strcmp(in->function, function) == 0) {
            if (in->times > 0)
                --in->times;
            return in->status;
        }
    }
    return 0;
}

/* Turns a session number into its slot. A number outside the range gives NULL, and so does a
   session of another kind when a certain kind is asked for: a find list passed to viRead ends as
   kViErrorInvObject. Use the pointer only while the lock is held. */
static Session* SessionOf(ViSession vi, int kind) {
    if (vi < SESSION_BASE || vi >= SESSION_BASE + kMaxSessions)
        return NULL;
    Session* s = &g_sess[vi - SESSION_BASE];
    return s->kind == kind || (kind == kFree && s->kind != kFree) ? s : NULL;
}

/* Takes the lowest free slot, so the number of a closed session is soon given out again. Event
   contexts and find lists use up the same 64 slots as instruments; 0 means that none is left. */
static ViSession NewSession(int kind) {
    for (int i = 0; i < kMaxSessions; ++i) {
        if (g_sess[i].kind == kFree) {
            memset(&g_sess[i], 0, sizeof g_sess[i]);
            g_sess[i].kind = kind;
            return SESSION_BASE + (ViSession)i;
        }
    }
    return 0;
}

/* For the journal, which also records calls made on a bad session; those show "?". */
static const char* NameOf(ViSession vi) {
    Session* s = SessionOf(vi, kInstr);
    return s ? g_rsrc[s->rsrc].name : "?";
}

/* Glob matching ignoring case: '?' one character, '*' any run. */
static int Match(const char* p, const char* t) {
    if (!*p)
        return !*t;
    /* Tries the star as an empty run first, then lets it take one character of t and tries again.
       "gpib?*" matches "GPIB0::5::INSTR": '?' takes the 0 and '*' the rest. */
    if (*p == '*')
        return Match(p + 1, t) || (*t && Match(p, t + 1));
    if (!*t)
        return 0;
    /* Folds only the letters A to Z, by adding 32. */
    char a = *p >= 'A' && *p <= 'Z' ? (char)(*p + 32) : *p;
    char b = *t >= 'A' && *t <= 'Z' ? (char)(*t + 32) : *t;
    return (*p == '?' || a == b) && Match(p + 1, t + 1);
}

/* ---- asynchronous jobs and events, under the lock unless said ---- */

static struct timespec After(int32_t ms) {
    /* An absolute time on the real-time clock, because pthread_cond_timedwait measures against
       that clock for a condition with default attributes. */
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += (long)(ms % 1000) * 1000000L;
    /* Carries a full second, since tv_nsec must stay below 1000000000. 1500 ms after 10.7 s first
       gives 11 s and 1200000000 ns, then 12 s and 200000000 ns. */
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

/* A time equal to now counts as passed, so a job with delay 0 is due at its first test. */
static int Passed(const struct timespec* t) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec > t->tv_sec || (now.tv_sec == t->tv_sec && now.tv_nsec >= t->tv_nsec);
}

static int IsEnabled(const Session* s, ViEventType type) {
    for (int i = 0; i < s->enabledCount; ++i)
        if (s->enabled[i] == type)
            return 1;
    return 0;
}

/* Queues an event with its context when the type is enabled. */
static void PostEvent(Session* s, ViEventType type, ViStatus status, uint32_t count, ViJobId job) {
    /* The event is lost without a report when the type is not enabled, when 16 events already
       wait, or, just below, when no session slot is free for its context. */
    if (!IsEnabled(s, type) || s->queueCount >= kMaxQueued)
        return;
    ViEvent context = NewSession(kEvent);
    if (!context)
        return;
    Session* e = SessionOf(context, kEvent);
    e->evType = type;
    e->evStatus = status;
    e->evCount = count;
    e->evJob = job;
    s->queue[s->queueCount].type = type;
    s->queue[s->queueCount].context = context;
    ++s->queueCount;
    /* Wakes the threads in viWaitOnEvent, which look into their own queues again. */
    pthread_cond_broadcast(&g_cond);
}

/* Up to count bytes of the first queued response into buf; its length. */
static uint32_t TakeResponse(Resource* r, void* buf, uint32_t count) {
    /* The caller must have checked that a response is queued, as the count is lowered without a
       test. A read shorter than the response drops the rest: count 4 on a response of 10 bytes
       gives 4 bytes, and the next read starts with the next response. */
    uint32_t n = r->responseLengths[0] < count ? r->responseLengths[0] : count;
    memcpy(buf, r->responses[0], n);
    for (int i = 1; i < r->responseCount; ++i) {
        memcpy(r->responses[i - 1], r->responses[i], kResponseSize);
        r->responseLengths[i - 1] = r->responseLengths[i];
    }
    --r->responseCount;
    return n;
}

/* Runs on the job's thread with the lock held and gives the job its effect. A transfer reports to
   the session that started it; a posted event goes to the resource's instrument sessions that
   enabled the type, with a context of its own for each. */
static void Finish(Job* j) {
    if (j->read < 0) {
        /* The sessions are chosen now, not when the event was posted, so one that enabled the type
           during the delay is reached too. */
        for (int i = 0; i < kMaxSessions; ++i)
            if (g_sess[i].kind == kInstr && g_sess[i].rsrc == j->rsrc)
                PostEvent(&g_sess[i], j->postType, 0, 0, 0);
        return;
    }
    /* Looked up again by number, because the session may have been closed while the job waited. */
    Session* s = SessionOf(j->vi, kInstr);
    if (!s)
        return;
    Resource* r = &g_rsrc[s->rsrc];
    ViStatus status = 0;
    uint32_t n = 0;
    /* A terminated transfer leaves the buffer and the queued responses untouched and reports 0
       bytes. */
    if (j->stop == kTerminated) {
        status = kViErrorAbort;
    } else if (j->read) {
        /* The response is taken when the delay ends, not when the read starts. One queued in the
           meantime is therefore delivered, and an empty queue becomes a timeout status in the
           event. */
        if (r->responseCount == 0)
            status = kViErrorTmo;
        else
            n = TakeResponse(r, j->buf, j->count);
        Journal("async read %s job=%u %u", r->name, (unsigned)j->id, (unsigned)n);
    } else {
        char text[64] = {0};
        /* Copies at most 63 bytes into the cleared array, so the text is terminated even though
           the caller's data need not be. */
        memcpy(text, j->buf ? j->buf : "", j->count < sizeof text - 1 ? j->count : sizeof text - 1);
        n = j->count;
        Journal("async write %s job=%u %s", r->name, (unsigned)j->id, text);
    }
    PostEvent(s, kViEventIoCompletion, status, n, j->id);
}

static void* RunJob(void* arg) {
    Job* j = (Job*)arg;
    /* StartJob holds the lock while it creates the thread, so this waits until the job is filled
       in and its id has been stored for the caller. */
    pthread_mutex_lock(&g_lock);
    /* Tested again after each wake, since g_cond is signalled for other reasons too. never is read
       anew as well, because zbsim_visa_complete_jobs can clear it while the thread sleeps. */
    while (j->stop == kRunning && (j->never || !Passed(&j->due))) {
        if (j->never)
            pthread_cond_wait(&g_cond, &g_lock);
        else
            pthread_cond_timedwait(&g_cond, &g_lock, &j->due);
    }
    if (j->stop != kCancelled)
        Finish(j);
    /* Set under the lock and followed by a broadcast, so that zbsim_visa_settle sees it. The
       thread does not touch the job after unlocking. */
    j->finished = 1;
    pthread_cond_broadcast(&g_cond);
    pthread_mutex_unlock(&g_lock);
    return NULL;
}

/* A job finishing after the configured delay; its id into *id. */
static ViStatus StartJob(ViSession vi, int rsrc, int read, void* buf, uint32_t count, ViEventType postType,
                         int32_t delay, ViJobId* id) {
    Job* j = NULL;
    for (int i = 0; i < kMaxJobs; ++i) {
        Job* k = &g_jobs[i];
        /* Joining while holding the lock does not block for long here: finished can only be seen
           once that thread has released the lock, so it has nothing left but to return. */
        if (k->used && k->finished && !k->reaping) {
            pthread_join(k->thread, NULL);
            k->used = 0;
        }
        /* Takes the first free slot but lets the loop go on, so that the other finished threads
           are joined as well. */
        if (!k->used && !j)
            j = k;
    }
    if (!j)
        return ZB_VI_STATUS(0xBFFF0040u);
    memset(j, 0, sizeof *j);
    j->used = 1;
    j->read = read;
    j->vi = vi;
    j->rsrc = rsrc;
    /* The first id is 1. zbsim_visa_reset does not restart the count, so ids in the journal keep
       growing from test to test. */
    j->id = ++g_nextJob;
    j->buf = buf;
    j->count = count;
    j->postType = postType;
    /* A negative delay leaves due unset; such a job ends by termination, cancelling or
       zbsim_visa_complete_jobs. */
    j->never = delay < 0;
    if (!j->never)
        j->due = After(delay);
    if (pthread_create(&j->thread, NULL, RunJob, j) != 0) {
        /* No thread exists to be joined, so the slot is given back at once. */
        j->used = 0;
        return ZB_VI_STATUS(0xBFFF0040u);
    }
    /* Stored while the lock is still held, so the caller's id is in place before the completion
       event can be queued. zbsim_visa_post_event passes no id. */
    if (id)
        *id = j->id;
    return 0;
}

/* Stops the unfinished jobs of the session (0: of every session). */
static void CancelJobs(ViSession vi) {
    /* Only marks the jobs and wakes them; their threads end later by themselves. Posted events
       carry session 0, so closing an instrument does not stop them, while a call with 0 does. */
    for (int i = 0; i < kMaxJobs; ++i)
        if (g_jobs[i].used && !g_jobs[i].finished && (vi == 0 || g_jobs[i].vi == vi))
            g_jobs[i].stop = kCancelled;
    pthread_cond_broadcast(&g_cond);
}

/* Cancels and joins the jobs of the session (0: all) and frees their slots;
   not under the lock. */
static void Reap(ViSession vi) {
    /* The handles are copied out so that the joins can run without the lock: RunJob needs the lock
       to end, and joining an unfinished thread while holding it would deadlock. */
    pthread_t threads[kMaxJobs];
    int n = 0;
    pthread_mutex_lock(&g_lock);
    CancelJobs(vi);
    for (int i = 0; i < kMaxJobs; ++i) {
        Job* j = &g_jobs[i];
        if (j->used && !j->reaping && (vi == 0 || j->vi == vi)) {
            /* From here the join belongs to this call; StartJob and other Reap calls pass over the
               slot. */
            j->reaping = 1;
            threads[n++] = j->thread;
        }
    }
    pthread_mutex_unlock(&g_lock);
    for (int k = 0; k < n; ++k)
        pthread_join(threads[k], NULL);
    pthread_mutex_lock(&g_lock);
    for (int i = 0; i < kMaxJobs; ++i)
        if (g_jobs[i].used && g_jobs[i].reaping)
            g_jobs[i].used = 0;
    pthread_mutex_unlock(&g_lock);
}

/* The job threads run code of this library, so they have to end before it is unloaded. */
__attribute__((destructor)) static void StopJobs(void) { Reap(0); }

/* Frees the session's queued event contexts. */
static void DropQueued(Session* s, ViEventType type) {
    /* Closes the gaps in place and keeps the order: dropping type A from A, B, A leaves B at index
       0. kept does not pass i, so no entry is overwritten before it is read. */
    int kept = 0;
    for (int i = 0; i < s->queueCount; ++i) {
        if (type == kViAllEnabledEvents || s->queue[i].type == type) {
            Session* e = SessionOf(s->queue[i].context, kEvent);
            /* Gives the context's slot back; otherwise dropped events would gradually fill the
               session table. */
            if (e)
                e->kind = kFree;
        } else {
            s->queue[kept++] = s->queue[i];
        }
    }
    s->queueCount = kept;
}

/* Every call on an instrument session: the session, the journal line and
   the injected status. */
#define ENTER_INSTR(fn, vi, s)                      \
    pthread_mutex_lock(&g_lock);                    \
    Session* s = SessionOf(vi, kInstr);             \
    ViStatus status = s ? Injected(fn) : kViErrorInvObject; \
    Journal("%s %s", fn, NameOf(vi))

/* Calls that only answer: the status of the session or the injection. */
#define SIMPLE_CALL(fn, params)          \
    EXPORT ViStatus fn params {          \
        ENTER_INSTR(#fn, vi, s);         \
        (void)s;                         \
        LEAVE(status);                   \
    }

/* ---- controls ---- */

EXPORT void zbsim_visa_reset(void) {
    /* Comes before the lock because Reap takes it itself, and before the tables are cleared so
       that no old job reports into the new state. */
    Reap(0);
    pthread_mutex_lock(&g_lock);
    /* Closes all sessions of every kind at once; numbers the caller still holds are no longer
       open. */
    memset(g_sess, 0, sizeof g_sess);
    g_rsrcCount = 0;
    g_injectCount = 0;
    g_journalLength = 0;
    g_journal[0] = 0;
    memset(g_window, 0, sizeof g_window);
    g_usbInCount = 0xFFFF;
    g_keyCounter = 0;
    g_openHook = NULL;
    g_overcount = 0;
    g_asyncDelay = 0;
    g_terminateStatus = 0;
    g_waitCalls = 0;
    AddResource("ASRL1::INSTR", kViIntfAsrl, 1, 1);
    AddResource("GPIB0::5::INSTR", kViIntfGpib, 0, 1);
    AddResource("GPIB0::6::INSTR", kViIntfGpib, 0, 1);
    int vxi = AddResource("GPIB-VXI0::1::INSTR", kViIntfGpibVxi, 0, 1);
    /* Differs from the interface number 0, so a test can tell which of the two viParseRsrc
       answers. */
    g_rsrc[vxi].parentNum = 2;
    int remote = AddResource("TCPIP0::remote::INSTR", 6, 0, 1);
    /* viOpen goes on finding this resource by its short name, while viGetAttribute reports this
       longer one. */
    strcpy(g_rsrc[remote].reported, "VISA://host.example/TCPIP0::remote::INSTR");
    int reg = AddResource("VXI0::2::INSTR", kViIntfVxi, 0, 0);
    /* Reported only while a session has the window mapped; before that viGetAttribute answers
       kViWinAccessNotMapped. */
    g_rsrc[reg].winAccess = kViWinAccessDeref;
    AddResource("USB0::0x1234::0x5678::SN::INSTR", kViIntfUsb, 0, 0);
    pthread_mutex_unlock(&g_lock);
}

EXPORT int zbsim_visa_add_resource(const char* name, uint16_t type, uint16_t num) {
    pthread_mutex_lock(&g_lock);
    int i = AddResource(name, type, num, 1);
    pthread_mutex_unlock(&g_lock);
    return i;
}

/* Resource attributes the tests change: window access, Boolean termination
   character, interface number, the reported name's text (value: a C string). */
EXPORT int zbsim_visa_set_attr(const char* name, ViAttr attr, ViAttrState value) {
    /* The change is made on the resource, so its open sessions see it too. Setting kViAttrRsrcName
       alters the reported text alone; the name used for lookup stays. An unknown resource or
       another attribute answers -1. */
    pthread_mutex_lock(&g_lock);
    int i = FindResource(name);
    int ok = i >= 0;
    if (ok) {
        Resource* r = &g_rsrc[i];
        if (attr == kViAttrWinAccess)
            r->winAccess = (uint16_t)value;
        else if (attr == kViAttrTermCharEn)
            r->termCharEn = (uint16_t)value;
        else if (attr == kViAttrIntfNum)
            r->intfNum = (uint16_t)value;
        else if (attr == kViAttrRsrcName)
            strncpy(r->reported, (const char*)value, kViDescSize - 1);
        else
            ok = 0;
    }
    pthread_mutex_unlock(&g_lock);
    return ok ? 0 : -1;
}

EXPORT int zbsim_visa_queue_response(const char* name, const char* data, uint32_t length) {
    pthread_mutex_lock(&g_lock);
    int i = FindResource(name);
    /* A ninth waiting response, or one longer than 256 bytes, is refused whole with -1. The bound
       matters because TakeResponse copies by the stored length. */
    int ok = i >= 0 && g_rsrc[i].responseCount < kMaxResponses && length <= kResponseSize;
    if (ok) {
        Resource* r = &g_rsrc[i];
        memcpy(r->responses[r->responseCount], data, length);
        r->responseLengths[r->responseCount++] = length;
    }
    pthread_mutex_unlock(&g_lock);
    return ok ? 0 : -1;
}

/* The next `times` calls of the function (-1: all) answer the status. */
EXPORT void zbsim_visa_inject_status(const char* function, ViStatus status, int times) {
    /* Used-up slots are filled again before the list grows. When all 16 entries still have uses
       left, the new one is dropped without a report. */
    pthread_mutex_lock(&g_lock);
    int slot = 0;
    while (slot < g_injectCount && g_inject[slot].times != 0)
        ++slot;
    if (slot < kMaxInjections) {
        if (slot == g_injectCount)
            ++g_injectCount;
        Injection* in = &g_inject[slot];
        strncpy(in->function, function, sizeof in->function - 1);
        in->function[sizeof in->function - 1] = 0;
        in->status = status;
        in->times = times;
    }
    pthread_mutex_unlock(&g_lock);
}

/* The journal's lines into out, cut to size; its full length. */
EXPORT size_t zbsim_visa_journal(char* out, size_t size) {
    /* Returns the full length even when the text was cut, so a call with a null out tells the size
       needed, to which one byte must be added for the zero. */
    pthread_mutex_lock(&g_lock);
    size_t n = g_journalLength;
    if (out && size) {
        size_t c = n < size - 1 ? n : size - 1;
        memcpy(out, g_journal, c);
        out[c] = 0;
    }
    pthread_mutex_unlock(&g_lock);
    return n;
}

/* The same bytes that viIn, viOut and the viMove functions for blocks work on. Access through this
   pointer does not take the lock. */
EXPORT uint8_t* zbsim_visa_window(void) { return g_window; }
/* Reads and USB control-in claim this many bytes more than they wrote: a
   driver that misreports. */
EXPORT void zbsim_visa_set_overcount(uint32_t extra) { g_overcount = extra; }
/* Called by every viOpen before it opens: a driver call that takes long. */
EXPORT void zbsim_visa_set_open_hook(void (*hook)(void)) { g_openHook = hook; }
/* With n 2, a control-in of length 8 fills two bytes. A reset restores 0xFFFF. */
EXPORT void zbsim_visa_set_usb_in_count(uint16_t n) { g_usbInCount = n; }

/* Asynchronous jobs finish after delay ms (-1: never); termination answers
   status, and one that fails leaves the job running to write late. */
EXPORT void zbsim_visa_set_async(int32_t delay, ViStatus terminateStatus) {
    /* The delay is read when a job starts, so running jobs keep theirs; the termination status is
       read at the time of viTerminate. */
    pthread_mutex_lock(&g_lock);
    g_asyncDelay = delay;
    g_terminateStatus = terminateStatus;
    pthread_mutex_unlock(&g_lock);
}

/* An event of the type for the resource's sessions that enabled it, after
   delay ms. */
EXPORT int zbsim_visa_post_event(const char* name, ViEventType type, int32_t delay) {
    pthread_mutex_lock(&g_lock);
    int i = FindResource(name);
    /* Session 0 and read -1 mark the job as a posted event for Finish. An unknown name and a job
       that could not start both answer -1. */
    ViStatus status = i < 0 ? -1 : StartJob(0, i, -1, NULL, 0, type, delay, NULL);
    pthread_mutex_unlock(&g_lock);
    return status < 0 ? -1 : 0;
}

/* The count rises under the same hold of the lock in which viWaitOnEvent starts to wait. Once a
   test sees it rise, that call is already waiting or has returned. */
EXPORT uint32_t zbsim_visa_wait_calls(void) {
    pthread_mutex_lock(&g_lock);
    uint32_t n = g_waitCalls;
    pthread_mutex_unlock(&g_lock);
    return n;
}

/* Jobs that would never finish finish now. */
EXPORT void zbsim_visa_complete_jobs(void) {
    pthread_mutex_lock(&g_lock);
    for (int i = 0; i < kMaxJobs; ++i) {
        if (g_jobs[i].used && g_jobs[i].never) {
            g_jobs[i].never = 0;
            g_jobs[i].due = After(0);
        }
    }
    /* Needed because these threads sleep without a time limit and would not notice the change by
       themselves. */
    pthread_cond_broadcast(&g_cond);
    pthread_mutex_unlock(&g_lock);
}

/* The events queued on the resource's sessions. */
EXPORT int zbsim_visa_queued_events(const char* name) {
    /* An unknown name gives index -1, which no instrument session has, so the answer is 0. */
    pthread_mutex_lock(&g_lock);
    int i = FindResource(name);
    int n = 0;
    for (int k = 0; k < kMaxSessions; ++k)
        if (g_sess[k].kind == kInstr && g_sess[k].rsrc == i)
            n += g_sess[k].queueCount;
    pthread_mutex_unlock(&g_lock);
    return n;
}

/* Waits up to 5 s until every job that can finish has; 1 when none runs. */
EXPORT int zbsim_visa_settle(void) {
    /* Fixed once before the loop, so frequent wake-ups do not extend the five seconds. */
    struct timespec limit = After(5000);
    pthread_mutex_lock(&g_lock);
    int busy = 1;
    while (busy) {
        busy = 0;
        /* Jobs set to never finish are left out; otherwise one of them would make each call last
           the full five seconds. */
        for (int i = 0; i < kMaxJobs; ++i)
            if (g_jobs[i].used && !g_jobs[i].finished && !g_jobs[i].never)
                busy = 1;
        /* The wait lets the job threads take the lock. On a timeout busy stays 1 and the function
           answers 0. */
        if (busy && pthread_cond_timedwait(&g_cond, &g_lock, &limit) == ETIMEDOUT)
            break;
    }
    pthread_mutex_unlock(&g_lock);
    return !busy;
}

/* ---- the resource manager ---- */

#ifndef ZBSIM_NO_OPENRM
EXPORT ViStatus viOpenDefaultRM(ViSession* vi) {
    pthread_mutex_lock(&g_lock);
    ViStatus status = Injected("viOpenDefaultRM");
    Journal("viOpenDefaultRM");
    *vi = 0;
    /* An injected warning, above 0, still opens the session and is passed on as the result; a
       negative status leaves 0 in *vi. */
    if (status >= 0) {
        *vi = NewSession(kRM);
        if (*vi)
            SessionOf(*vi, kRM)->mode = 1;
    }
    LEAVE(status);
}
#endif

EXPORT ViStatus viOpen(ViSession rm, const char* name, ViAccessMode mode, uint32_t timeout, ViSession* vi) {
    /* Called before the lock is taken, so a slow hook does not hold up calls on other threads. */
    if (g_openHook)
        g_openHook();
    pthread_mutex_lock(&g_lock);
    Journal("viOpen %s mode=%u tmo=%u", name ? name : "", (unsigned)mode, (unsigned)timeout);
    *vi = 0;
    /* The order decides which error shows: a bad resource manager first, then the injected status,
       then an unknown name. A call with an unknown name therefore still uses up an injection. */
    ViStatus status = SessionOf(rm, kRM) ? Injected("viOpen") : kViErrorInvObject;
    int i = name ? FindResource(name) : -1;
    if (status >= 0 && i < 0)
        status = kViErrorRsrcNFound;
    if (status >= 0) {
        *vi = NewSession(kInstr);
        if (!*vi)
            status = ZB_VI_STATUS(0xBFFF0040u);
        else
            SessionOf(*vi, kInstr)->rsrc = i;
    }
    LEAVE(status);
}

EXPORT ViStatus viClose(ViObject vi) {
    pthread_mutex_lock(&g_lock);
    Session* s = SessionOf(vi, kFree);
    if (!s) {
        Journal("viClose ?");
        LEAVE(vi ? kViErrorInvObject : kViWarnNullObject);
    }
    int instr = s->kind == kInstr;
    if (instr) {
        Journal("viClose %s", g_rsrc[s->rsrc].name);
        /* Covers only events still in the queue. Contexts already handed out by viWaitOnEvent
           remain open until the caller closes them. */
        DropQueued(s, kViAllEnabledEvents);
        /* Its broadcast also wakes a viWaitOnEvent blocked on this session, which then looks the
           session up again. */
        CancelJobs(vi);
    } else {
        Journal("viClose %s", s->kind == kRM ? "rm" : s->kind == kFind ? "find" : "event");
    }
    s->kind = kFree;
    /* Released before Reap, which takes the lock itself and waits for threads that need it. On
       return the session's jobs have ended and no longer write into the caller's buffers. */
    pthread_mutex_unlock(&g_lock);
    if (instr)
        Reap(vi);
    return 0;
}

/* For a GPIB-VXI resource num is the parent's number: "GPIB-VXI0::1::INSTR" answers 2 after a
   reset, not 0. A bad session, a null name and an unknown name all answer kViErrorRsrcNFound. */
EXPORT ViStatus viParseRsrc(ViSession rm, const char* name, uint16_t* type, uint16_t* num) {
    pthread_mutex_lock(&g_lock);
    int i = SessionOf(rm, kRM) && name ? FindResource(name) : -1;
    if (i < 0)
        LEAVE(kViErrorRsrcNFound);
    *type = g_rsrc[i].intfType;
    *num = g_rsrc[i].intfType == kViIntfGpibVxi ? g_rsrc[i].parentNum : g_rsrc[i].intfNum;
    LEAVE(0);
}

EXPORT ViStatus viFindRsrc(ViSession rm, const char* expr, ViFindList* list, uint32_t* count, char* desc) {
    pthread_mutex_lock(&g_lock);
    Session* r = SessionOf(rm, kRM);
    Journal("viFindRsrc %s mode=%u", expr ? expr : "", r ? (unsigned)r->mode : 0u);
    *list = 0;
    if (count)
        *count = 0;
    if (!r || !expr)
        LEAVE(kViErrorInvObject);
    ViStatus status = Injected("viFindRsrc");
    if (status < 0)
        LEAVE(status);
    /* The result is a session of its own, which the caller closes with viClose. The matches are
       fixed now: "GPIB?*INSTR" finds three resources after a reset, and one added later does not
       join the list. */
    ViSession f = NewSession(kFind);
    Session* s = SessionOf(f, kFind);
    if (!s)
        LEAVE(ZB_VI_STATUS(0xBFFF0040u));
    for (int i = 0; i < g_rsrcCount; ++i)
        if (Match(expr, g_rsrc[i].name))
            s->matches[s->matchCount++] = i;
    if (s->matchCount == 0) {
        /* Without a match no list is handed out, so the slot has to be freed here. */
        s->kind = kFree;
        LEAVE(kViErrorRsrcNFound);
    }
    *list = f;
    if (count)
        *count = (uint32_t)s->matchCount;
    /* Handing out the first name also moves next on. With a null desc it stays at 0, and the first
       viFindNext gives the first match. */
    if (desc)
        strcpy(desc, g_rsrc[s->matches[s->next++]].name);
    LEAVE(status);
}

EXPORT ViStatus viFindNext(ViFindList list, char* desc) {
    pthread_mutex_lock(&g_lock);
    Session* s = SessionOf(list, kFind);
    if (!s)
        LEAVE(kViErrorInvObject);
    ViStatus status = Injected("viFindNext");
    if (status < 0)
        LEAVE(status);
    /* The end of the list answers the same status as no match; the list stays open until viClose. */
    if (s->next >= s->matchCount)
        LEAVE(kViErrorRsrcNFound);
    strcpy(desc, g_rsrc[s->matches[s->next++]].name);
    LEAVE(0);
}

/* ---- attributes ---- */

static int AttrSlot(Session* s, ViAttr attr) {
    for (int i = 0; i < s->attrCount; ++i)
        if (s->attrs[i] == attr)
            return i;
    return -1;
}

/* Writes 2 bytes, 4 bytes or a whole text depending on the attribute, so value must point to a
   buffer of the matching size. Which attributes are known depends on the kind of session. */
EXPORT ViStatus viGetAttribute(ViObject vi, ViAttr attr, void* value) {
    pthread_mutex_lock(&g_lock);
    Session* s = SessionOf(vi, kFree);
    if (!s)
        LEAVE(kViErrorInvObject);
    ViStatus status = Injected("viGetAttribute");
    if (status < 0)
        LEAVE(status);
    uint32_t width = ZbViAttrWidth(attr);
    uint32_t word = 0;
    uint16_t half = 0;
    if (s->kind == kRM) {
        if (attr != kViAttrFindMode)
            LEAVE(kViErrorNsupAttr);
        memcpy(value, &s->mode, 2);
        LEAVE(0);
    }
    if (s->kind == kEvent) {
        /* The same three bytes for any event context, whatever its type. */
        static const uint8_t usbData[kUsbDataSize] = {1, 2, 3};
        uint16_t usbSize = kUsbDataSize;
        switch (attr) {
        case kViAttrEventType: word = s->evType; break;
        case kViAttrStatus: word = (uint32_t)s->evStatus; break;
        case kViAttrRetCount: word = s->evCount; break;
        case kViAttrJobId: word = s->evJob; break;
        case kViAttrUsbIntrSize: memcpy(value, &usbSize, 2); LEAVE(0);
        case kViAttrUsbRecvIntrData: memcpy(value, usbData, kUsbDataSize); LEAVE(0);
        default: LEAVE(kViErrorNsupAttr);
        }
        memcpy(value, &word, 4);
        LEAVE(0);
    }
    if (s->kind != kInstr)
        LEAVE(kViErrorNsupAttr);
    Resource* r = &g_rsrc[s->rsrc];
    int slot = AttrSlot(s, attr);
    switch (attr) {
    case kViAttrRsrcName:
        /* Clears all kViDescSize bytes, so the caller's buffer must be that long even for a short
           name. */
        memset(value, 0, kViDescSize);
        strncpy((char*)value, r->reported, kViDescSize - 1);
        LEAVE(0);
    case kViAttrIntfType: half = r->intfType; break;
    case kViAttrIntfNum: half = r->intfNum; break;
    case kViAttrIntfParentNum: half = r->parentNum; break;
    case kViAttrWinAccess: half = s->mapped ? r->winAccess : kViWinAccessNotMapped; break;
    case kViAttrTermCharEn: half = r->termCharEn; break;
    case kViAttrTmoValue: word = s->timeout; break;
    default:
        /* An attribute without a case above is known only after viSetAttribute has stored it in
           this session. */
        if (slot < 0)
            LEAVE(kViErrorNsupAttr);
        word = (uint32_t)s->values[slot];
    }
    if (width == 2)
        memcpy(value, &half, 2);
    else
        memcpy(value, &word, 4);
    LEAVE(0);
}

EXPORT ViStatus viSetAttribute(ViObject vi, ViAttr attr, ViAttrState value) {
    pthread_mutex_lock(&g_lock);
    Session* s = SessionOf(vi, kFree);
    /* Written before the session is checked, so refused calls appear in the journal too. */
    Journal("viSetAttribute 0x%08X %lu", (unsigned)attr, (unsigned long)value);
    if (!s)
        LEAVE(kViErrorInvObject);
    ViStatus status = Injected("viSetAttribute");
    if (status < 0)
        LEAVE(status);
    if (s->kind == kRM) {
        if (attr != kViAttrFindMode)
            LEAVE(kViErrorNsupAttr);
        s->mode = (uint16_t)value;
        LEAVE(0);
    }
    /* Only stored and reported back: viRead does not wait, and viWaitOnEvent uses its own
       argument. */
    if (attr == kViAttrTmoValue) {
        s->timeout = (uint32_t)value;
        LEAVE(0);
    }
    int slot = AttrSlot(s, attr);
    if (slot < 0) {
        /* A ninth different attribute is refused, but those already stored can still be changed. */
        if (s->attrCount >= kMaxAttrs)
            LEAVE(kViErrorNsupAttr);
        slot = s->attrCount++;
        s->attrs[slot] = attr;
    }
    s->values[slot] = value;
    LEAVE(0);
}

EXPORT ViStatus viStatusDesc(ViObject vi, ViStatus code, char* desc) {
    (void)vi;
    pthread_mutex_lock(&g_lock);
    ViStatus status = Injected("viStatusDesc");
    if (code == ZB_VI_STATUS(0xBFFF7777u)) {
        /* No terminating zero is written, so a caller must limit its reading to kViDescSize bytes. */
        memset(desc, 'x', kViDescSize); /* a text that fills the whole buffer */
    } else {
        const char* text = code == 0 ? "Operation completed successfully."
                           : code == kViErrorTmo ? "Timeout expired before operation completed."
                                                 : "Unknown status code.";
        /* Written even when an injected failure is returned below. */
        strcpy(desc, text);
    }
    LEAVE(status);
}

/* ---- message-based I/O ---- */

EXPORT ViStatus viRead(ViSession vi, void* buf, uint32_t count, uint32_t* ret) {
    ENTER_INSTR("viRead", vi, s);
    if (ret)
        *ret = 0;
    if (status < 0)
        LEAVE(status);
    Resource* r = &g_rsrc[s->rsrc];
    /* Answers at once, without waiting for the session's timeout. */
    if (r->responseCount == 0)
        LEAVE(kViErrorTmo);
    /* With a response of 5 bytes and an overcount of 3, five bytes are written and *ret says 8. */
    uint32_t n = TakeResponse(r, buf, count);
    if (ret)
        *ret = n + g_overcount;
    LEAVE(status);
}

EXPORT ViStatus viWrite(ViSession vi, const void* buf, uint32_t count, uint32_t* ret) {
    ENTER_INSTR("viWrite", vi, s);
    (void)s;
    char text[64] = {0};
    /* Limited to 63 bytes and terminated for the journal, where binary data ends at its first zero
       byte. The line is written even when the call fails. */
    memcpy(text, buf ? buf : "", count < sizeof text - 1 ? count : sizeof text - 1);
    Journal("  data %s", text);
    if (ret)
        *ret = status < 0 ? 0 : count;
    LEAVE(status);
}

#ifndef ZBSIM_NO_ASYNC
EXPORT ViStatus viReadAsync(ViSession vi, void* buf, uint32_t count, ViJobId* job) {
    ENTER_INSTR("viReadAsync", vi, s);
    /* Returns as soon as the job has started. The buffer must stay valid until the job ends, since
       Finish writes into it later. */
    if (status >= 0)
        status = StartJob(vi, s->rsrc, 1, buf, count, 0, g_asyncDelay, job);
    LEAVE(status);
}

EXPORT ViStatus viWriteAsync(ViSession vi, const void* buf, uint32_t count, ViJobId* job) {
    ENTER_INSTR("viWriteAsync", vi, s);
    /* The cast only fits the shared job field; Finish just reads the buffer of a write. It does so
       when the delay ends, so changes made until then show in the journal. */
    if (status >= 0)
        status = StartJob(vi, s->rsrc, 0, (void*)buf, count, 0, g_asyncDelay, job);
    LEAVE(status);
}
#endif

EXPORT ViStatus viReadSTB(ViSession vi, uint16_t* stb) {
    ENTER_INSTR("viReadSTB", vi, s);
    (void)s;
    /* The same value for each successful call; it does not follow the queued responses. */
    if (status >= 0)
        *stb = 0x42;
    LEAVE(status);
}

/* ---- register-based access on the mapped window ---- */

static int InWindow(ViBusAddress offset, uint32_t bytes) {
    /* The offset is tested first so that the subtraction cannot wrap. Offset 62 with 4 bytes
       fails, as 2 are left; offset 64 with 0 bytes passes. */
    return offset <= kWindowSize && bytes <= kWindowSize - offset;
}

/* viPeek and viPoke use the raw address from viMapAddress, without session, lock or journal.
   viMoveIn copies the elements that fit, even when the call then fails: viMoveIn32 at offset 56
   with n 4 copies (64 - 56) / 4 = 2 elements and answers kViErrorIo. viMoveOut tests the range
   first and copies the whole block or nothing. The memcpy calls allow unaligned offsets. */
#define IN_OUT(bits, type)                                                              \
    EXPORT ViStatus viIn##bits(ViSession vi, uint16_t space, ViBusAddress off, type* v) { \
        ENTER_INSTR("viIn" #bits, vi, s);                                                \
        (void)s;                                                                         \
        (void)space;                                                                     \
        if (status >= 0 && !InWindow(off, sizeof(type)))                                 \
            status = kViErrorInvOffset;                                                  \
        if (status >= 0)                                                                 \
            memcpy(v, g_window + off, sizeof(type));                                     \
        LEAVE(status);                                                                   \
    }                                                                                    \
    EXPORT ViStatus viOut##bits(ViSession vi, uint16_t space, ViBusAddress off, type v) { \
        ENTER_INSTR("viOut" #bits, vi, s);                                               \
        (void)s;                                                                         \
        (void)space;                                                                     \
        if (status >= 0 && !InWindow(off, sizeof(type)))                                 \
            status = kViErrorInvOffset;                                                  \
        if (status >= 0)                                                                 \
            memcpy(g_window + off, &v, sizeof(type));                                    \
        LEAVE(status);                                                                   \
    }                                                                                    \
    EXPORT void viPeek##bits(ViSession vi, ViAddr addr, type* v) {                        \
        (void)vi;                                                                        \
        memcpy(v, addr, sizeof(type));                                                   \
    }                                                                                    \
    EXPORT void viPoke##bits(ViSession vi, ViAddr addr, type v) {                         \
        (void)vi;                                                                        \
        memcpy(addr, &v, sizeof(type));                                                  \
    }                                                                                    \
    EXPORT ViStatus viMoveIn##bits(ViSession vi, uint16_t space, ViBusAddress off, ViBusSize n, type* buf) { \
        ENTER_INSTR("viMoveIn" #bits, vi, s);                                            \
        (void)s;                                                                         \
        (void)space;                                                                     \
        ViBusSize fit = InWindow(off, 0) ? (kWindowSize - off) / sizeof(type) : 0;        \
        memcpy(buf, g_window + (InWindow(off, 0) ? off : 0), (n < fit ? n : fit) * sizeof(type)); \
        if (status >= 0 && n > fit)                                                      \
            status = kViErrorIo;                                                         \
        LEAVE(status);                                                                   \
    }                                                                                    \
    EXPORT ViStatus viMoveOut##bits(ViSession vi, uint16_t space, ViBusAddress off, ViBusSize n, const type* buf) { \
        ENTER_INSTR("viMoveOut" #bits, vi, s);                                           \
        (void)s;                                                                         \
        (void)space;                                                                     \
        if (status >= 0 && !InWindow(off, (uint32_t)(n * sizeof(type))))                 \
            status = kViErrorIo;                                                         \
        if (status >= 0)                                                                 \
            memcpy(g_window + off, buf, n * sizeof(type));                               \
        LEAVE(status);                                                                   \
    }

IN_OUT(8, uint8_t)
IN_OUT(16, uint16_t)
IN_OUT(32, uint32_t)

EXPORT ViStatus viMapAddress(ViSession vi, uint16_t space, ViBusAddress off, ViBusSize size, uint16_t access,
                             ViAddr suggested, ViAddr* address) {
    (void)space;
    (void)access;
    (void)suggested;
    ENTER_INSTR("viMapAddress", vi, s);
    /* One mapping per session; another session may map the same window and sees the same bytes. */
    if (status >= 0 && s->mapped)
        status = kViErrorWindowMapped;
    /* The size is also tested by itself because the cast to uint32_t could cut a larger value down
       to one that fits. */
    if (status >= 0 && (!InWindow(off, (uint32_t)size) || size > kWindowSize))
        status = kViErrorInvOffset;
    if (status >= 0) {
        s->mapped = 1;
        *address = g_window + off;
    }
    LEAVE(status);
}

EXPORT ViStatus viUnmapAddress(ViSession vi) {
    ENTER_INSTR("viUnmapAddress", vi, s);
    /* A second unmap in a row, or one without a mapping, answers kViErrorWindowNMapped. */
    if (status >= 0 && !s->mapped)
        status = kViErrorWindowNMapped;
    if (status >= 0)
        s->mapped = 0;
    LEAVE(status);
}

/* ---- the rest ---- */

EXPORT ViStatus viLock(ViSession vi, ViAccessMode type, uint32_t timeout, const char* requested, char* access) {
    ENTER_INSTR("viLock", vi, s);
    (void)s;
    Journal("  lock type=%u tmo=%u key=%s", (unsigned)type, (unsigned)timeout, requested ? requested : "(none)");
    /* No exclusion takes place; only the key is made up. A requested key is handed back, otherwise
       the caller gets "zbsim-key-1", "zbsim-key-2" and so on, counted anew after a reset. access
       needs room for kViDescSize bytes. */
    if (status >= 0 && access) {
        if (requested && *requested)
            strncpy(access, requested, kViDescSize - 1);
        else
            snprintf(access, kViDescSize, "zbsim-key-%d", ++g_keyCounter);
    }
    LEAVE(status);
}

EXPORT ViStatus viMemAlloc(ViSession vi, ViBusSize size, ViBusAddress* offset) {
    (void)size;
    ENTER_INSTR("viMemAlloc", vi, s);
    (void)s;
    /* Nothing is allocated: repeated calls answer the same offset, which lies outside the 64-byte
       window. */
    if (status >= 0)
        *offset = 0x100;
    LEAVE(status);
}

EXPORT ViStatus viVxiCommandQuery(ViSession vi, uint16_t mode, uint32_t cmd, uint32_t* response) {
    ENTER_INSTR("viVxiCommandQuery", vi, s);
    (void)s;
    Journal("  mode=%u cmd=0x%X", (unsigned)mode, (unsigned)cmd);
    if (status >= 0 && response)
        *response = 0xABCD;
    LEAVE(status);
}

/* Does the work of the file transfers and viGpibCommand: fn is both the name to inject under and
   the one in the journal. No file is opened and no data moves; a call that succeeds claims the
   full count. */
static ViStatus Transfer(const char* fn, ViSession vi, const char* text, uint32_t count, uint32_t* ret) {
    ENTER_INSTR(fn, vi, s);
    (void)s;
    Journal("  %s %u", text ? text : "", (unsigned)count);
    if (ret)
        *ret = status < 0 ? 0 : count;
    LEAVE(status);
}

EXPORT ViStatus viReadToFile(ViSession vi, const char* file, uint32_t count, uint32_t* ret) {
    return Transfer("viReadToFile", vi, file, count, ret);
}
EXPORT ViStatus viWriteFromFile(ViSession vi, const char* file, uint32_t count, uint32_t* ret) {
    return Transfer("viWriteFromFile", vi, file, count, ret);
}

EXPORT ViStatus viGpibCommand(ViSession vi, const void* cmd, uint32_t count, uint32_t* ret) {
    char text[64] = {0};
    /* The command need not end in a zero, but Transfer prints its text as a C string, so a
       terminated copy of at most 63 bytes is passed. */
    memcpy(text, cmd ? cmd : "", count < sizeof text - 1 ? count : sizeof text - 1);
    return Transfer("viGpibCommand", vi, text, count, ret);
}

EXPORT ViStatus viUsbControlIn(ViSession vi, int16_t reqType, int16_t req, uint16_t value, uint16_t index,
                               uint16_t length, void* buf, uint16_t* ret) {
    ENTER_INSTR("viUsbControlIn", vi, s);
    (void)s;
    Journal("  %d %d %u %u %u", reqType, req, (unsigned)value, (unsigned)index, (unsigned)length);
    /* Fills the smaller of the two counts with 1, 2, 3 and so on. With length 8, a USB count of 2
       and an overcount of 1, the buffer gets 1 and 2 while *ret says 3. The bytes are written even
       when an injected failure is returned. */
    uint16_t n = length < g_usbInCount ? length : g_usbInCount;
    for (uint16_t i = 0; buf && i < n; ++i)
        ((uint8_t*)buf)[i] = (uint8_t)(i + 1);
    if (ret)
        *ret = status < 0 ? 0 : (uint16_t)(n + g_overcount);
    LEAVE(status);
}

EXPORT ViStatus viUsbControlOut(ViSession vi, int16_t reqType, int16_t req, uint16_t value, uint16_t index,
                                uint16_t length, const void* buf) {
    (void)buf;
    ENTER_INSTR("viUsbControlOut", vi, s);
    (void)s;
    Journal("  %d %d %u %u %u", reqType, req, (unsigned)value, (unsigned)index, (unsigned)length);
    LEAVE(status);
}

EXPORT ViStatus viSetBuf(ViSession vi, uint16_t mask, uint32_t size) {
    ENTER_INSTR("viSetBuf", vi, s);
    (void)s;
    Journal("  mask=0x%X size=%u", (unsigned)mask, (unsigned)size);
    LEAVE(status);
}

EXPORT ViStatus viFlush(ViSession vi, uint16_t mask) {
    ENTER_INSTR("viFlush", vi, s);
    (void)s;
    Journal("  mask=0x%X", (unsigned)mask);
    LEAVE(status);
}

EXPORT ViStatus viMove(ViSession vi, uint16_t srcSpace, ViBusAddress srcOff, uint16_t srcWidth, uint16_t dstSpace,
                       ViBusAddress dstOff, uint16_t dstWidth, ViBusSize length) {
    /* Moves no data: the arguments go to the journal and the window stays as it was. */
    ENTER_INSTR("viMove", vi, s);
    (void)s;
    Journal("  %u %lu %u %u %lu %u %lu", (unsigned)srcSpace, (unsigned long)srcOff, (unsigned)srcWidth,
            (unsigned)dstSpace, (unsigned long)dstOff, (unsigned)dstWidth, (unsigned long)length);
    LEAVE(status);
}

/* For these calls the journal shows the function and the resource but not the other arguments. The
   function's own name, such as "viClear", is the one to inject a status under. */
SIMPLE_CALL(viAssertTrigger, (ViSession vi, uint16_t protocol))
SIMPLE_CALL(viClear, (ViSession vi))
SIMPLE_CALL(viUnlock, (ViSession vi))
SIMPLE_CALL(viMemFree, (ViSession vi, ViBusAddress offset))
SIMPLE_CALL(viGpibControlREN, (ViSession vi, uint16_t mode))
SIMPLE_CALL(viAssertIntrSignal, (ViSession vi, int16_t mode, uint32_t statusId))
SIMPLE_CALL(viAssertUtilSignal, (ViSession vi, uint16_t line))
SIMPLE_CALL(viMapTrigger, (ViSession vi, int16_t source, int16_t destination, uint16_t mode))
SIMPLE_CALL(viUnmapTrigger, (ViSession vi, int16_t source, int16_t destination))
SIMPLE_CALL(viGpibControlATN, (ViSession vi, uint16_t mode))
SIMPLE_CALL(viGpibPassControl, (ViSession vi, uint16_t primary, uint16_t secondary))
SIMPLE_CALL(viGpibSendIFC, (ViSession vi))

/* ---- events ---- */

EXPORT ViStatus viEnableEvent(ViSession vi, ViEventType type, uint16_t mechanism, uint32_t context) {
    (void)context;
    ENTER_INSTR("viEnableEvent", vi, s);
    Journal("  type=0x%08X mech=%u", (unsigned)type, (unsigned)mechanism);
    /* Only the queue mechanism has an effect; others just get the status. Enabling a type twice
       does not add a second entry, so one disable is enough. */
    if (status >= 0 && (mechanism & kViQueue) && !IsEnabled(s, type)) {
        if (s->enabledCount >= kMaxEnabled)
            status = ZB_VI_STATUS(0xBFFF0040u);
        else
            s->enabled[s->enabledCount++] = type;
    }
    LEAVE(status);
}

EXPORT ViStatus viDisableEvent(ViSession vi, ViEventType type, uint16_t mechanism) {
    ENTER_INSTR("viDisableEvent", vi, s);
    Journal("  type=0x%08X mech=%u", (unsigned)type, (unsigned)mechanism);
    if (status >= 0 && (mechanism & kViQueue)) {
        /* kViAllEnabledEvents empties the list. Events already queued stay there until
           viDiscardEvents or viClose drops them. */
        int kept = 0;
        for (int i = 0; i < s->enabledCount; ++i)
            if (type != kViAllEnabledEvents && s->enabled[i] != type)
                s->enabled[kept++] = s->enabled[i];
        s->enabledCount = kept;
    }
    LEAVE(status);
}

EXPORT ViStatus viDiscardEvents(ViSession vi, ViEventType type, uint16_t mechanism) {
    ENTER_INSTR("viDiscardEvents", vi, s);
    Journal("  type=0x%08X mech=%u", (unsigned)type, (unsigned)mechanism);
    /* Drops the events whatever the mechanism; the enabled types stay enabled. */
    if (status >= 0)
        DropQueued(s, type);
    LEAVE(status);
}

EXPORT ViStatus viTerminate(ViSession vi, uint16_t degree, ViJobId job) {
    (void)degree;
    ENTER_INSTR("viTerminate", vi, s);
    (void)s;
    Journal("  job=%u", (unsigned)job);
    Job* found = NULL;
    /* Only an unfinished job of this very session is found, so terminating one that has already
       completed answers kViErrorInvParameter. */
    for (int i = 0; i < kMaxJobs; ++i)
        if (g_jobs[i].used && !g_jobs[i].finished && g_jobs[i].vi == vi && g_jobs[i].id == job)
            found = &g_jobs[i];
    if (status >= 0 && !found)
        status = kViErrorInvParameter;
    /* The job's stop is left alone, so it runs on and may fill the buffer after the caller was
       told that termination failed. */
    if (status >= 0 && g_terminateStatus < 0)
        status = g_terminateStatus;
    if (status >= 0) {
        /* Only a request: the job's own thread posts the abort event once this call has released
           the lock. */
        found->stop = kTerminated;
        pthread_cond_broadcast(&g_cond);
    }
    LEAVE(status);
}

/* Takes the first queued event of the type (any for all enabled events). */
static int TakeQueued(Session* s, ViEventType type, QueuedEvent* out) {
    /* Takes the oldest match and closes the gap, so the other events keep their order. The context
       now belongs to the caller. */
    for (int i = 0; i < s->queueCount; ++i) {
        if (type == kViAllEnabledEvents || s->queue[i].type == type) {
            *out = s->queue[i];
            for (int k = i + 1; k < s->queueCount; ++k)
                s->queue[k - 1] = s->queue[k];
            --s->queueCount;
            return 1;
        }
    }
    return 0;
}

EXPORT ViStatus viWaitOnEvent(ViSession vi, ViEventType type, uint32_t timeout, ViEventType* outType,
                              ViEvent* outContext) {
    ENTER_INSTR("viWaitOnEvent", vi, s);
    Journal("  type=0x%08X tmo=%u", (unsigned)type, (unsigned)timeout);
    ++g_waitCalls;
    if (outType)
        *outType = 0;
    if (outContext)
        *outContext = 0;
    /* Judged by the enabled list, not the queue: after viDisableEvent, events of that type still
       queued cannot be fetched by type. */
    if (status >= 0 && type != kViAllEnabledEvents && !IsEnabled(s, type))
        status = kViErrorNEnabled;
    if (status < 0)
        LEAVE(status);
    int forever = timeout == 0xFFFFFFFFu;
    /* After takes a signed number of milliseconds, so a larger timeout is cut to 0x7FFFFFFF,
       nearly 25 days. */
    struct timespec due = After(forever ? 0 : (int32_t)(timeout > 0x7FFFFFFFu ? 0x7FFFFFFFu : timeout));
    QueuedEvent got;
    /* The queue is searched before the time is tested, so timeout 0 still fetches an event that is
       already waiting, and an event that arrives just at the limit is not lost. */
    while (!TakeQueued(s, type, &got)) {
        if (timeout == 0 || (!forever && Passed(&due)))
            LEAVE(kViErrorTmo);
        if (forever)
            pthread_cond_wait(&g_cond, &g_lock);
        else
            pthread_cond_timedwait(&g_cond, &g_lock, &due);
        /* The lock was released during the wait, so viClose may have freed the session; the old
           pointer must not be used without this lookup. */
        s = SessionOf(vi, kInstr);
        if (!s)
            LEAVE(kViErrorInvObject);
    }
    if (outType)
        *outType = got.type;
    if (outContext) {
        *outContext = got.context;
    } else {
        /* Without outContext the caller has no number to close, so the context is freed here. */
        Session* e = SessionOf(got.context, kEvent);
        if (e)
            e->kind = kFree;
    }
    LEAVE(0);
}
