// The locale time record.

#include "manager/time/LocaleInfo.h"

#include <cstddef>
#include <ctime>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ByteCompare.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"
#include "manager/text/ZbString.h"
#include "manager/time/TimeManager.h"

// Serves the weekday and month names, designators, zone names and format strings that date
// formatting and parsing need, all from one heap record behind gLocaleTime. InitLocaleTime
// allocates that record and fills in English defaults, FillZoneNames adds the zone names, and
// DisposeLocaleTime frees the texts and then the record. Getters copy a text into the caller's
// ZBSubString, while matchers compare the caller's text with the same handles and move its cursor
// past what they recognise. Neither group creates the record, so InitLocaleTime or
// RefreshLocaleTime has to run first; GetZoneOffset is the exception and creates it on demand.
static const char _rcsid_[] = "";

LocaleTimeInfo gLocaleTime;

namespace {

constexpr char kFile[] = "manager/localeinfo";

constexpr char const* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr char const* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr int32_t kNotAMonth = -1;
constexpr int32_t kZoneNameSize = 255;

// 2003-01-01 and 2003-07-01, 00:00:00 UTC, in engine seconds.
constexpr uint32_t kJanuary2003 = 0xBA37E000;
// The two samples lie 181 days apart, in opposite halves of the year, so a zone with daylight
// saving shows a different name at each.
constexpr uint32_t kJuly2003 = 0xBB267F80;

int32_t LenOf(LStrHandle h) { return LHStrLen(h); }
unsigned char const* TextOf(LStrHandle h) { return h ? (*h)->str : nullptr; }

// Empties out (views that cannot change stay as they are).
void Clear(ZBSubString* out) { out->Resize(0); }

int32_t AssignText(ZBSubString* out, LStrHandle h) { return out->Assign(TextOf(h), LenOf(h)); }

bool SetText(LStrHandle* h, void const* text, int32_t n) { return LStrFromPtr(h, n, text) == mgNoErr; }

// The reference is cleared after the release, so the record never keeps a handle to freed memory.
void Dispose(LStrHandle& h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    h = nullptr;
}

// The array length is deduced, so a change to a table size in LocaleTimeRec needs no change here.
template <size_t N>
void Dispose(LStrHandle (&texts)[N]) {
    for (LStrHandle& h : texts)
        Dispose(h);
}

bool SetCText(LStrHandle* h, char const* text) { return SetText(h, text, StrLen(text)); }

// True when the n bytes at a and b are equal ignoring case.
bool EqualNoCase(unsigned char const* a, unsigned char const* b, int32_t n) {
    // A length of zero counts as equal. MatchDesignator relies on that for a text that has already
    // ended, and MatchZoneName has to exclude empty names itself.
    return n <= 0 || zb::DiffBytesNoCase(a, b, std::size_t(n), ToLower) == 0;
}

// The C library's zone name of a local time.
int32_t LibraryZoneName(uint32_t engineSeconds, char* name, int32_t size) {
    struct tm fields {};
    name[0] = 0;
    // The last argument asks for local time. On failure the name is already empty and the flag
    // negative, and FillZoneNames skips such a sample.
    if (ATime128ToDateFieldsAndFraction(ATime128(0u, engineSeconds, 0u, 0u), &fields, nullptr, 0) != 0)
        return -1;
    // strftime returns 0 when the result does not fit, and the buffer contents are then
    // unspecified, so the name is emptied again.
    if (std::strftime(name, size_t(size), "%Z", &fields) == 0)
        name[0] = 0;
    return fields.tm_isdst;
}

}  // namespace

LocaleTimeInfo* GetLocaleTimeInfo() { return &gLocaleTime; }

LocaleTimeInfo::~LocaleTimeInfo() {
    // At unload the memory zone may already be gone, and the record with it.
    if (MemManagerIsInitialized())
        DisposeLocaleTime();
}

int32_t LocaleTimeInfo::GetLocaleFormat(int32_t code, ZBSubString* out) const {
    if (!out) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arg";
        return 1;
    }
    if (!m_rec) {
        Clear(out);
        return 2;
    }
    // The position in this table is the format code, so the order must follow the kLocale
    // constants: code 4, "%x", picks dateFormat.
    LStrHandle const formats[] = {m_rec->timeSeparator,  m_rec->spareFormat, m_rec->dateTimeFormat,
                                  m_rec->timeFormat,     m_rec->dateFormat,  m_rec->shortLongDateFormat,
                                  m_rec->longDateFormat};
    if (code < 0 || code >= int32_t(sizeof formats / sizeof formats[0])) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Unhandled format code";
        Clear(out);
        return 1;
    }
    int32_t const err = AssignText(out, formats[code]);
    // A write error takes precedence; an empty format is reported as 1 although the write itself
    // succeeded.
    return err ? err : LenOf(formats[code]) == 0 ? 1 : 0;
}

// Arguments are checked before the record, so a bad index gives 1 and leaves out untouched even
// when there is no record. A missing record gives 2 and empties out.
int32_t LocaleTimeInfo::GetName(LStrHandle const* names, int32_t count, ZBSubString* out, int32_t index) const {
    if (!out || index < 0 || index >= count) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad args";
        return 1;
    }
    if (!m_rec) {
        Clear(out);
        return 2;
    }
    return AssignText(out, names[index]);
}

int32_t LocaleTimeInfo::GetDayName(ZBSubString* out, int32_t index) const {
    // Without a record a null table is passed on; GetName returns 2 before it would index it. The
    // other name getters work the same way.
    return GetName(m_rec ? m_rec->dayNames : nullptr, 7, out, index);
}

int32_t LocaleTimeInfo::GetShortDayName(ZBSubString* out, int32_t index) const {
    return GetName(m_rec ? m_rec->shortDayNames : nullptr, 7, out, index);
}

int32_t LocaleTimeInfo::GetMonthName(ZBSubString* out, int32_t index) const {
    return GetName(m_rec ? m_rec->monthNames : nullptr, 12, out, index);
}

int32_t LocaleTimeInfo::GetShortMonthName(ZBSubString* out, int32_t index) const {
    return GetName(m_rec ? m_rec->shortMonthNames : nullptr, 12, out, index);
}

int32_t LocaleTimeInfo::GetDesignator(ZBSubString* out, int32_t index, int32_t alternative) const {
    if (!out || index < 0 || index > 1) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad storage";
        return 1;
    }
    if (!m_rec) {
        Clear(out);
        return 2;
    }
    return AssignText(out, (alternative ? m_rec->altDesignators : m_rec->designators)[index]);
}

int32_t LocaleTimeInfo::GetZoneName(ZBSubString* out, uint32_t index) const {
    // The index is unsigned, so a negative value converted by the caller becomes huge and fails
    // this single comparison.
    if (!out || index >= 3) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad arg";
        return 1;
    }
    if (!m_rec) {
        Clear(out);
        return 2;
    }
    return AssignText(out, m_rec->zoneNames[index]);
}

int32_t LocaleTimeInfo::MatchName(LStrHandle const* names, int32_t count, unsigned char const** pText,
                                  unsigned char const* end) const {
    if (!m_rec || !pText || !*pText || !end || end < *pText)
        return -1;
    // Starts at 0 so that the cursor stays where it is unless the keyword search reports consumed
    // bytes.
    int32_t used = 0;
    int32_t const found = MatchKeywordNoCase(names, count, ZBSubString(*pText, int32_t(end - *pText)), &used);
    *pText += used;
    return found;
}

int32_t LocaleTimeInfo::MatchDayName(unsigned char const** pText, unsigned char const* end) const {
    return MatchName(m_rec ? m_rec->dayNames : nullptr, 7, pText, end);
}

int32_t LocaleTimeInfo::MatchShortDayName(unsigned char const** pText, unsigned char const* end) const {
    return MatchName(m_rec ? m_rec->shortDayNames : nullptr, 7, pText, end);
}

int32_t LocaleTimeInfo::MatchMonthName(unsigned char const** pText, unsigned char const* end) const {
    return MatchName(m_rec ? m_rec->monthNames : nullptr, 12, pText, end);
}

int32_t LocaleTimeInfo::MatchShortMonthName(unsigned char const** pText, unsigned char const* end) const {
    int32_t const found = MatchName(m_rec ? m_rec->shortMonthNames : nullptr, 12, pText, end);
    // The miss is only logged; the caller still receives -1, as from the other matchers.
    if (found == kNotAMonth)
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "found == kNotAMonth: " << kNotAMonth;
    return found;
}

int32_t LocaleTimeInfo::MatchZoneName(unsigned char const** pText, unsigned char const* end) const {
    if (!m_rec || !pText || !*pText || !end)
        return -1;
    int32_t const left = int32_t(end - *pText);
    for (int32_t i = 0; i < 3; ++i) {
        int32_t const n = LenOf(m_rec->zoneNames[i]);
        // A slot without a name must be skipped, since EqualNoCase would accept zero bytes as a
        // match. The check against left keeps the comparison inside the text. Slots are tried in
        // order, so the first match wins.
        if (n > 0 && n <= left && EqualNoCase(*pText, TextOf(m_rec->zoneNames[i]), n)) {
            *pText += n;
            return i;
        }
    }
    return -1;
}

int32_t LocaleTimeInfo::MatchDesignator(unsigned char const** pText, unsigned char const* end,
                                        int32_t alternative) const {
    if (!m_rec || !pText || !*pText || !end)
        return -1;
    LStrHandle const* pair = alternative ? m_rec->altDesignators : m_rec->designators;
    // The longer designator is tried first, so one that begins with the whole of the other is not
    // mistaken for it. With equal lengths, as for AM and PM, index 0 goes first.
    int32_t const first = LenOf(pair[1]) > LenOf(pair[0]) ? 1 : 0;
    int32_t const left = int32_t(end - *pText);
    for (int32_t index : {first, 1 - first}) {
        // Only as many bytes as the text still has are compared. With "P" left, n is 1: AM fails,
        // PM matches, and the cursor moves by one.
        int32_t const n = LenOf(pair[index]) < left ? LenOf(pair[index]) : left;
        if (EqualNoCase(*pText, TextOf(pair[index]), n)) {
            *pText += n;
            return index;
        }
    }
    return -1;
}

// Needs an allocated record. Every text is attempted even after a failure, and the combined result
// lets InitLocaleTime discard the record as a whole.
bool LocaleTimeInfo::SetDefaultLocaleTime() {
    LocaleTimeRec& r = *m_rec;
    bool ok = true;
    for (int32_t i = 0; i < 7; ++i) {
        ok &= SetCText(&r.dayNames[i], kDayNames[i]);
        // The short names are the first three letters of the long ones, as "Wed" from "Wednesday".
        ok &= SetText(&r.shortDayNames[i], kDayNames[i], 3);
    }
    for (int32_t i = 0; i < 12; ++i) {
        ok &= SetCText(&r.monthNames[i], kMonthNames[i]);
        ok &= SetText(&r.shortMonthNames[i], kMonthNames[i], 3);
    }
    ok &= SetCText(&r.designators[0], "AM");
    ok &= SetCText(&r.designators[1], "PM");
    // Only the UTC slot is fixed here; slots 0 and 1 are left to FillZoneNames.
    ok &= SetCText(&r.zoneNames[2], "UTC");
    ok &= SetCText(&r.dateFormat, "%m/%d/%Y");
    ok &= SetCText(&r.timeFormat, "%H:%M:%S");
    ok &= SetCText(&r.dateTimeFormat, "%H:%M:%S %m/%d/%Y");
    ok &= SetCText(&r.longDateFormat, "%A, %B %d, %Y");
    ok &= SetCText(&r.shortLongDateFormat, "%a, %b %d, %Y");
    ok &= SetCText(&r.timeSeparator, ":");
    r.firstValue = 0;
    // While either offset holds this value, GetZoneOffset returns 1.
    r.standardOffset = kUnknownZoneOffset;
    r.daylightOffset = kUnknownZoneOffset;
    r.lastValue = -1;
    return ok;
}

void LocaleTimeInfo::InitLocaleTime() {
    if (m_rec)
        return;
    m_rec = reinterpret_cast<LocaleTimeRec*>(DSNewPClr(sizeof(LocaleTimeRec)));
    // A record with some defaults missing is dropped, so later calls find either a complete set or
    // none and may try again.
    if (m_rec && !SetDefaultLocaleTime())
        DisposeLocaleTime();
}

int32_t LocaleTimeInfo::RefreshLocaleTime() {
    InitLocaleTime();
    // The "no record" result 2 is folded into 0, so 1 means that a name was stored.
    return FillZoneNames() == 1 ? 1 : 0;
}

void LocaleTimeInfo::DisposeLocaleTime() {
    if (!m_rec)
        return;
    LocaleTimeRec& r = *m_rec;
    Dispose(r.dayNames);
    Dispose(r.shortDayNames);
    Dispose(r.monthNames);
    Dispose(r.shortMonthNames);
    Dispose(r.designators);
    Dispose(r.altDesignators);
    Dispose(r.zoneNames);
    for (LStrHandle* h : {&r.dateFormat, &r.timeFormat, &r.dateTimeFormat, &r.longDateFormat, &r.shortLongDateFormat,
                          &r.timeSeparator, &r.spareFormat})
        Dispose(*h);
    // The handles live inside the record, so they have to be released before it.
    DSDisposePtr(reinterpret_cast<UPtr>(m_rec));
    m_rec = nullptr;
}

int32_t LocaleTimeInfo::FillZoneNames(ZoneNameProc proc) {
    if (!m_rec)
        return 2;
    if (!proc)
        proc = LibraryZoneName;
    int32_t stored = 0;
    char name[kZoneNameSize + 1];
    for (uint32_t sample : {kJanuary2003, kJuly2003}) {
        int32_t const dst = proc(sample, name, kZoneNameSize);
        int32_t const n = StrLen(name);
        // July is used only for a daylight name; the standard name comes from January. In a zone
        // with EST and EDT, January fills slot 0 and July slot 1. Without daylight saving, July is
        // skipped and January's name stays.
        if (n == 0 || dst < 0 || (sample == kJuly2003 && dst == 0))
            continue;
        int32_t const index = dst > 0 ? 1 : 0;
        if (SetText(&m_rec->zoneNames[index], name, n))
            stored = 1;
    }
    return stored;
}

int32_t LocaleTimeInfo::GetZoneOffset(int32_t daylight, int32_t* offset, int32_t* extra) {
    // This call can therefore allocate and write the shared record, unlike the const getters.
    if (!m_rec)
        RefreshLocaleTime();
    // Both offsets must be known, even though only the requested one is returned.
    if (!m_rec || m_rec->standardOffset == kUnknownZoneOffset || m_rec->daylightOffset == kUnknownZoneOffset ||
        !offset)
        return 1;
    *offset = daylight ? m_rec->daylightOffset : m_rec->standardOffset;
    if (extra)
        *extra = m_rec->lastValue;
    return 0;
}

int32_t LocaleTimeInfo::GetFirstValue() const { return m_rec ? m_rec->firstValue : 0; }
