/*
 * Turns the query of an image request into options, gets the image from a cache or the registered
 * renderer, and sends it once or as a series of frames. WebServerProcessCommand parses first and
 * then chooses between SendPanelImage and StartServerPush; both obtain images through
 * WebServerGetPanelImage. The cache and the list of running pushes are shared state of the file.
 * Each has a one-shot timer in gWeb that its callback arms again while entries remain.
 */
#include "server/web/WebPanelImages.h"

#include <cstdlib>
#include <cstring>
#include <list>

#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/time/TimeManager.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebFiles.h"
#include "server/web/WebLog.h"
#include "server/web/WebReply.h"
#include "server/web/WebServer.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/webserver";

// What the next token of the query means. The walk starts in state 1, the part before the first
// delimiter. In "/.snap?Main.vi&depth=8" the tokens are read in state 1, kStateVI, kStateName and
// kStateDepth.
enum : int32_t { kStateName = 2, kStateIgnored = 3, kStateVI = 4, kStateType = 5, kStateDepth = 6,
                 kStateRefresh = 7, kStateLifespan = 8, kStateQuality = 9, kStateCompression = 10, kStateFull = 11 };

struct ParamState {
    char const* name;
    int32_t state;
};
// Names are compared exactly, so "Depth=8" is ignored like an unknown parameter.
constexpr ParamState gCommandParamStates[] = {{"type", kStateType},         {"depth", kStateDepth},
                                              {"refresh", kStateRefresh},   {"lifespan", kStateLifespan},
                                              {"quality", kStateQuality},   {"compression", kStateCompression},
                                              {"full", kStateFull}};

struct CachedImage {
    uint32_t created;
    std::string image;
    WebPanelImageKey key;
};
// The entry used or rendered last is in front. A hit moves an entry without renewing it, so the
// order says nothing about age.
std::list<CachedImage> gImageCache;

struct PushRecord {
    // Resolved anew for every frame, because the connection may have gone between two of them.
    MagicCookie_t conn;
    uint32_t nextFrame;
    uint32_t endTime;  // 0: one frame
    // Set when the lifespan is above 0: frames then go on until endTime. When false, the first
    // frame sent is also the last.
    bool endless;
};
// Sorted by nextFrame with the earliest in front; the push timer follows the front record alone.
std::list<PushRecord> gSrvrPushList;

WebPanelRenderer gRenderer = nullptr;
// The clock of the image cache and its purge timer.
uint32_t (*gImageClock)() = MilliSecs;
WebPanelHooks gHooks;

// A decimal with "." as the point; false when the text is no number.
bool Number(std::string const& text, double* out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    double const v = std::strtod(text.c_str(), &end);
    // Only the start of the text has to be a number: "75%" gives 75.
    if (!end || end == text.c_str())
        return false;
    *out = v;
    return true;
}

// Only a is folded to upper case, so b must be given in upper case.
bool EqualNoCase(std::string const& a, char const* b) {
    size_t const n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i])
            return false;
    }
    return true;
}

// Clamps before the cast, since converting a double outside the int32_t range is undefined.
// Fractions are cut toward zero.
int32_t Truncated(double v) {
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

// A value that cannot be read leaves the option at the default that WebServerParseCommand put
// there.
void SetValue(WebConnInfo* conn, int32_t state, std::string const& value, bool bare) {
    double v = 0;
    switch (state) {
        case kStateType:
            if (value == "jpeg")
                conn->imgType = kWebImageJPEG;
            else if (value == "png")
                conn->imgType = kWebImagePNG;
            break;
        case kStateDepth: if (Number(value, &v)) conn->depth = Truncated(v); break;
        // Seconds in the query, milliseconds in the connection: "1.5" becomes 1500. Multiplying
        // before the cut keeps the fraction.
        case kStateRefresh: if (Number(value, &v)) conn->refreshInterval = Truncated(v * 1000); break;
        case kStateLifespan: if (Number(value, &v)) conn->lifespan = Truncated(v); break;
        case kStateQuality: if (Number(value, &v)) conn->quality = Truncated(v); break;
        case kStateCompression: if (Number(value, &v)) conn->compression = Truncated(v); break;
        // "full" alone or "full=on" switches it on; another value, such as "full=1", switches it
        // off.
        case kStateFull: conn->full = bare || EqualNoCase(value, "ON") || EqualNoCase(value, "TRUE"); break;
        default: break;
    }
}

void CheckVI(WebConnInfo* conn, std::string const& token) {
    // The first pass has no output buffer and only measures the decoded name.
    int32_t const length = WebServerDecodeURL(token.data(), static_cast<int32_t>(token.size()), nullptr);
    // The name must fit a Pascal string, whose single length byte ends at 255.
    if (length > 255) {
        conn->status = 414;
        return;
    }
    conn->viName.resize(static_cast<size_t>(length));
    WebServerDecodeURL(token.data(), static_cast<int32_t>(token.size()), conn->viName.data());
    unsigned char name[256] = {};
    name[0] = static_cast<unsigned char>(length);
    std::memcpy(name + 1, conn->viName.data(), static_cast<size_t>(length));
    Path_t** path = nullptr;
    unsigned char own[256] = {};
    auto const find = gHooks.findPanelVI.load(std::memory_order_acquire);
    bool const found = find && find(name, &path, own);
    // The list decides on the VI found too, by its own name: the requested
    // text may name it with a prefix that no entry matches.
    bool const allowed =
        ZBSVIAccessAllowed(gWeb.viAccess, name, path) && (!found || ZBSVIAccessAllowed(gWeb.viAccess, own, path));
    FDestroyPath(&path);
    // The access list is answered before the look-up result: a barred name gets 403 whether or not
    // such a VI exists, and 404 is left for names that are allowed.
    if (!allowed)
        conn->status = 403;
    else if (!found)
        conn->status = 404;
}

char const* ImageExtension(int32_t imgType) {
    return imgType == kWebImagePNG ? "png" : "jpg";
}

void ArmPurge() {
    if (!gWeb.purgeHandler)
        return;
    OnOccurrence(gWeb.purgeHandler, 1);
    OccurAtTime(gWeb.purgeOccurrence, gImageClock() + kWebPurgeIntervalMs);
}

// Wakes at the time of the front record. With an empty list nothing is armed, and the next record
// inserted at the head arms it.
void ArmPush() {
    if (!gWeb.pushHandler || gSrvrPushList.empty())
        return;
    OnOccurrence(gWeb.pushHandler, 1);
    OccurAtTime(gWeb.pushOccurrence, gSrvrPushList.front().nextFrame);
}

// Sends one frame (wrote tells); last is cleared when the frame is skipped.
MgErr SendFrame(PushRecord& push, bool* last, bool* wrote) {
    *wrote = false;
    WebConnInfo* const conn = ResolveWebConnID(push.conn);
    if (!conn)
        return mgArgErr;
    // The previous frame is still going out, so this one is skipped instead of queued. Clearing
    // last keeps the record scheduled, and a later turn sends the closing boundary.
    if (conn->state == kWebConnWriting) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "SendServerPushAnimationFrame: connInfo->state == kWebConnWriting!!";
        *last = false;
        return mgNoErr;
    }
    std::string image;
    // A frame without an image is left out without an error, so the push goes on unless this was
    // the last one.
    if (!WebServerGetPanelImage(conn, &image)) {
        conn->status = 500;
        return mgNoErr;
    }
    // The boundary follows the image, so the client sees the end of this frame without waiting for
    // the next. The extra "--" ends the whole multipart reply.
    std::string part = "Content-type: " + WebServerMimeType(ImageExtension(conn->imgType)) + "\r\n\r\n" + image +
                       "\r\n--" + kWebPushBoundary + (*last ? "--" : "") + "\r\n";
    conn->output.push_back(WebTextSource(part));
    *wrote = true;
    return WebServerStartWrite(conn, *last ? 1 : 0, kWebLogNone);
}

// Frees the record; closes its connection unless the last frame's write does.
void FreePush(PushRecord const& push, bool closedByWrite) {
    if (closedByWrite)
        return;
    if (WebConnInfo* const conn = ResolveWebConnID(push.conn))
        if (conn->state != kWebConnWriting)
            WebServerCloseConnection(conn, mgNoErr);
}

// Schedules and sends the frame due now; true when the record stays scheduled.
bool ScheduleFrame(PushRecord push, bool arm) {
    uint32_t const now = MilliSecs();
    WebConnInfo* const conn = ResolveWebConnID(push.conn);
    if (!conn)
        return false;
    // Counted from now and not from the time the frame was due, so a late timer causes no burst of
    // frames to catch up.
    push.nextFrame = now + static_cast<uint32_t>(conn->refreshInterval > 0 ? conn->refreshInterval : 0);
    // The frame is the last when its successor would fall behind endTime. With a lifespan of 10 s
    // and a refresh of 3 s, frames go out at 0, 3, 6 and 9 s; at 9 s the next would be due at 12
    // s.
    bool last = !push.endless || MillisecCmp(push.endTime, push.nextFrame) < 0;
    bool wrote = false;
    MgErr const err = SendFrame(push, &last, &wrote);
    if (err != mgNoErr || last) {
        // The write closes the connection only if the last frame was really handed to it;
        // otherwise FreePush has to.
        FreePush(push, err == mgNoErr && wrote);
        return false;
    }
    auto at = gSrvrPushList.begin();
    while (at != gSrvrPushList.end() && MillisecCmp(at->nextFrame, push.nextFrame) < 0)
        ++at;
    // Taken before the insertion, which changes what begin() returns.
    bool const head = at == gSrvrPushList.begin();
    gSrvrPushList.insert(at, push);
    if (head && arm)
        ArmPush();
    return true;
}

MgErr StartServerPush(WebConnInfo* conn) {
    PushRecord push{conn->connId, 0, MilliSecs() + static_cast<uint32_t>(conn->lifespan) * 1000u, conn->lifespan > 0};
    conn->status = 200;
    std::string const type = std::string("multipart/x-mixed-replace; boundary=") + kWebPushBoundary;
    WebServerQueueReply(conn, type.c_str(), nullptr, false);
    // The 0 leaves the connection open for the frames. This is the push's one access entry, since
    // the frames are written with kWebLogNone.
    MgErr const err = WebServerStartWrite(conn, 0, kWebLogNoBytes);
    if (err != mgNoErr) {
        conn->status = 500;
        return WebServerSendErrorReply(conn);
    }
    // The first frame is tried at once. If the header is still being written, SendFrame skips it
    // and the record waits one refresh interval.
    ScheduleFrame(push, true);
    return mgNoErr;
}

MgErr SendPanelImage(WebConnInfo* conn) {
    std::string image;
    // The image is fetched before a header is queued, so a failure can still be answered with
    // status 500.
    if (!WebServerGetPanelImage(conn, &image)) {
        conn->status = 500;
        return WebServerSendErrorReply(conn);
    }
    std::string const type = WebServerMimeType(ImageExtension(conn->imgType));
    WebServerQueueReply(conn, type.c_str(), WebTextSource(image), true);
    return WebServerStartWrite(conn, 1, kWebLogBytes);
}

}  // namespace

WebPanelHooks& GetWebPanelHooks() {
    return gHooks;
}

WebPanelRenderer WebServerSetPanelRenderer(WebPanelRenderer renderer) {
    WebPanelRenderer const before = gRenderer;
    gRenderer = renderer;
    return before;
}

void WebServerSetImageCacheClock(uint32_t (*clock)()) {
    gImageClock = clock ? clock : MilliSecs;
}

// Sorts the client by its User-Agent: 2 for "compatible" with "MSIE", 1 for other "Mozilla/" texts
// without "compatible", 3 for the rest. "Mozilla/4.0 (compatible; MSIE 5.5)" gives kind 2 and
// version 5.5, while "Mozilla/5.0 (X11)" gives kind 1 and 5.0.
void WebServerDetectBrowser(WebConnInfo* conn) {
    conn->browserKind = 3;
    conn->browserVersion = 0;
    int32_t n = 0;
    char const* const agent = WebServerGetHeader(conn, "User-Agent", &n);
    if (!agent)
        return;
    std::string const text(agent, static_cast<size_t>(n));
    if (text.rfind("Mozilla/", 0) != 0)
        return;
    double version = 0;
    Number(text.substr(8), &version);
    size_t const paren = text.find('(');
    std::string const rest = paren == std::string::npos ? std::string() : text.substr(paren + 1);
    // Also taken when there is no parenthesis, since rest is then empty.
    if (rest.size() < 11 || rest.compare(0, 10, "compatible") != 0) {
        conn->browserKind = 1;
        conn->browserVersion = version;
        return;
    }
    size_t const msie = rest.find("MSIE", 10);
    if (msie == std::string::npos || rest.size() - msie <= 5)
        return;
    conn->browserKind = 2;
    conn->browserVersion = 0;
    Number(rest.substr(msie + 5), &conn->browserVersion);
}

bool WebServerBrowserDoesServerPush(WebConnInfo const* conn) {
    return conn->browserKind == 1 && conn->browserVersion >= 2.0;
}

bool WebServerBrowserTakesPNG(WebConnInfo const* conn) {
    int32_t n = 0;
    bool const kind = (conn->browserKind == 1 && conn->browserVersion >= 4.04) ||
                      (conn->browserKind == 2 && conn->browserVersion > 4.01);
    // A request without a Referer header keeps the image type from the settings, whatever the
    // browser.
    return kind && WebServerGetHeader(conn, "Referer", &n) != nullptr;
}

void WebServerParseCommand(WebConnInfo* conn) {
    // Has to run first, because the default image type below depends on the browser found.
    WebServerDetectBrowser(conn);
    WebServerSettings const& s = gWeb.settings;
    conn->imgType = WebServerBrowserTakesPNG(conn) ? kWebImagePNG : s.imgType;
    conn->depth = s.depth;
    conn->quality = s.quality;
    conn->compression = s.compression;
    conn->refreshInterval = s.refreshMs;
    conn->full = s.full;
    conn->lifespan = s.lifespan;
    std::string const& url = conn->url;
    int32_t state = 1;
    size_t pos = 0;
    // The "<=" lets an empty last token be walked too: "full=" at the end still reaches SetValue
    // and clears the option. A status set by CheckVI ends the walk.
    while (pos <= url.size() && !conn->status) {
        size_t end = pos;
        while (end < url.size() && url[end] != '?' && url[end] != '&' && url[end] != '=')
            ++end;
        std::string const token = url.substr(pos, end - pos);
        char const delimiter = end < url.size() ? url[end] : '\0';
        int32_t next = kStateIgnored;
        if (state == 1) {
            next = kStateVI;
        } else if (state == kStateVI) {
            CheckVI(conn, token);
        } else if (state == kStateName) {
            for (ParamState const& p : gCommandParamStates)
                if (token == p.name)
                    next = p.state;
            // A bare "depth" changes nothing, as its empty value is no number; a bare "full"
            // switches the option on.
            if (delimiter != '=') {
                // No value: the parameter is set as if bare.
                SetValue(conn, next, std::string(), true);
                next = kStateIgnored;
            }
        } else {
            SetValue(conn, state, token, false);
        }
        if (delimiter == '\0')
            break;
        // After a value, next is kStateIgnored, so in "depth=8=24" the 24 is passed over until an
        // "&" starts a new name. A repeated parameter overrides the earlier one.
        state = delimiter == '&' ? kStateName : next;
        pos = end + 1;
    }
    if (conn->status)
        return;
    // Reduces the depth to 1, 4, 8 or 24: 12 becomes 8 and 16 becomes 24. Done before the image is
    // looked up, so requests for 9 and 12 share a cache entry.
    conn->depth = conn->depth <= 3 ? 1 : conn->depth <= 7 ? 4 : conn->depth <= 15 ? 8 : 24;
    conn->expiresSecs = conn->refreshInterval / 1000;
    conn->status = 200;
}

MgErr WebServerProcessCommand(WebConnInfo* conn) {
    WebServerParseCommand(conn);
    if (conn->status != 200)
        return WebServerSendErrorReply(conn);
    // A push brings the later frames itself, so refreshMs is 0. Other monitor clients get a single
    // image, with the interval left in refreshMs.
    if (conn->reqType == kWebReqMonitor && WebServerBrowserDoesServerPush(conn)) {
        conn->refreshMs = 0;
        return StartServerPush(conn);
    }
    if (conn->reqType == kWebReqMonitor)
        conn->refreshMs = conn->refreshInterval;
    return SendPanelImage(conn);
}

bool WebServerGetPanelImage(WebConnInfo* conn, std::string* image) {
    ++gWeb.imagesRequested;
    if (conn->imgType != kWebImagePNG && conn->imgType != kWebImageJPEG) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "WebServerGetPanelImage: Bogus connInfo->imgType (" << conn->imgType << ")!";
        return false;
    }
    // The option that does not apply to the image type is set to 0, so two PNG requests that
    // differ only in quality share an entry.
    WebPanelImageKey const key{conn->viName, conn->imgType, conn->depth,
                               conn->imgType == kWebImageJPEG ? conn->quality : 0,
                               conn->imgType == kWebImagePNG ? conn->compression : 0, conn->full};
    uint32_t const now = gImageClock();
    for (auto it = gImageCache.begin(); it != gImageCache.end(); ++it) {
        WebPanelImageKey const& k = it->key;
        if (k.viName != key.viName || k.imgType != key.imgType || k.depth != key.depth || k.quality != key.quality ||
            k.compression != key.compression || k.full != key.full)
            continue;
        // Unsigned subtraction gives the right age across a wrap of the clock: created 0xFFFFFF00
        // and now 0x100 make 512 ms. An image exactly as old as the refresh interval is still
        // used.
        if (now - it->created > static_cast<uint32_t>(conn->refreshInterval > 0 ? conn->refreshInterval : 0)) {
            gImageCache.erase(it);
            // The renderer may fail below and leave the cache empty, so the purge timer is
            // cancelled here; a new first entry arms it again.
            if (gImageCache.empty() && gWeb.purgeHandler)
                CancelOnOccur(gWeb.purgeHandler);
            break;
        }
        gImageCache.splice(gImageCache.begin(), gImageCache, it);
        *image = gImageCache.front().image;
        return true;
    }
    // Stamped with the time before rendering, so the time spent rendering counts toward the age.
    CachedImage record{now, {}, key};
    if (!gRenderer || !gRenderer(key, &record.image))
        return false;
    // Only the first entry arms the purge; later ones are covered by the timer already running.
    bool const wasEmpty = gImageCache.empty();
    gImageCache.push_front(std::move(record));
    ++gWeb.imagesCached;
    if (wasEmpty)
        ArmPurge();
    *image = gImageCache.front().image;
    return true;
}

void PurgeImageCache(int32_t maxAgeMs) {
    uint32_t const now = gImageClock();
    // Looks at the whole list, as it is not ordered by age. An image can outlive the 60 s limit:
    // one 59 s old at a purge stays until the next, 120 s later, and goes at about 179 s.
    gImageCache.remove_if([&](CachedImage const& c) { return now - c.created >= static_cast<uint32_t>(maxAgeMs); });
    if (!gImageCache.empty())
        ArmPurge();
}

void PurgeImageCacheCallback(uintptr_t) {
    PurgeImageCache(kWebPurgeAgeMs);
}

int32_t WebImageCacheCount() {
    return static_cast<int32_t>(gImageCache.size());
}

void WebServerClearPushList() {
    gSrvrPushList.clear();
}

int32_t WebPushListCount() {
    return static_cast<int32_t>(gSrvrPushList.size());
}

void UpdateServerPushAnimationsCallback(uintptr_t) {
    // Handles one due record per call. If the next one is due as well, ArmPush below sets the
    // timer to its time.
    if (!gSrvrPushList.empty() && MillisecCmp(gSrvrPushList.front().nextFrame, MilliSecs()) <= 0) {
        PushRecord const due = gSrvrPushList.front();
        // Removed before ScheduleFrame, which inserts its own copy with the new time if the push
        // goes on. That call does not arm the timer, since this callback does so itself at the
        // end.
        gSrvrPushList.pop_front();
        ScheduleFrame(due, false);
    }
    ArmPush();
}
