// The locale time record: weekday and month names, AM/PM designators,
// time-zone names, the time separator and the formats behind "%c", "%X" and
// "%x". On this target it holds built-in English defaults; only the zone names
// come from the C library.
//
// The record is created on the thread that runs the manager initialisation
// and only read afterwards; nothing locks it. Until it exists every getter
// gives 2 with an empty text and every matcher -1.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBSubString;

// Locale format codes.
inline constexpr int32_t kLocaleTimeSeparator = 0;
inline constexpr int32_t kLocaleSpareFormat = 1;
inline constexpr int32_t kLocaleDateTimeFormat = 2;  // "%c"
inline constexpr int32_t kLocaleTimeFormat = 3;  // "%X"
inline constexpr int32_t kLocaleDateFormat = 4;  // "%x"
inline constexpr int32_t kLocaleShortLongDate = 5;  // "%1x"
inline constexpr int32_t kLocaleLongDate = 6;  // "%2x"

// The value of an offset that is not known.
inline constexpr int32_t kUnknownZoneOffset = int32_t(0x80000000);

struct LocaleTimeRec {
    LStrHandle dayNames[7];
    LStrHandle shortDayNames[7];
    LStrHandle monthNames[12];
    LStrHandle shortMonthNames[12];
    LStrHandle designators[2];     // AM, PM
    LStrHandle altDesignators[2];  // the pair used with a 24-hour clock
    LStrHandle zoneNames[3];       // standard time, daylight time, "UTC"
    LStrHandle dateFormat;
    LStrHandle timeFormat;
    LStrHandle dateTimeFormat;
    LStrHandle longDateFormat;
    LStrHandle shortLongDateFormat;
    LStrHandle timeSeparator;
    LStrHandle spareFormat;
    int32_t firstValue;  // the four integers are never changed by the engine
    int32_t standardOffset;
    int32_t daylightOffset;
    int32_t lastValue;
};

class LocaleTimeInfo {
public:
    // The zone name and daylight flag (negative: unknown) of a time given in
    // engine seconds, as the C library's "%Z" gives it.
    using ZoneNameProc = int32_t (*)(uint32_t engineSeconds, char* name, int32_t size);

    LocaleTimeInfo() = default;
    ~LocaleTimeInfo();
    LocaleTimeInfo(LocaleTimeInfo const&) = delete;
    LocaleTimeInfo& operator=(LocaleTimeInfo const&) = delete;

    // Results: 0 success, 1 bad arguments or an empty text, 2 no record, or
    // the error of writing out.
    int32_t GetLocaleFormat(int32_t code, ZBSubString* out) const;
    int32_t GetDayName(ZBSubString* out, int32_t index) const;
    int32_t GetShortDayName(ZBSubString* out, int32_t index) const;
    int32_t GetMonthName(ZBSubString* out, int32_t index) const;
    int32_t GetShortMonthName(ZBSubString* out, int32_t index) const;
    // index 0 AM, 1 PM; alternative selects the 24-hour pair.
    int32_t GetDesignator(ZBSubString* out, int32_t index, int32_t alternative) const;
    int32_t GetZoneName(ZBSubString* out, uint32_t index) const;

    // The index of the first name (ignoring case) the text begins with, and
    // *pText past it; -1 when none matches.
    int32_t MatchDayName(unsigned char const** pText, unsigned char const* end) const;
    int32_t MatchShortDayName(unsigned char const** pText, unsigned char const* end) const;
    int32_t MatchMonthName(unsigned char const** pText, unsigned char const* end) const;
    int32_t MatchShortMonthName(unsigned char const** pText, unsigned char const* end) const;
    int32_t MatchZoneName(unsigned char const** pText, unsigned char const* end) const;
    // 0 AM, 1 PM, -1; a designator also matches a text that ends inside it.
    int32_t MatchDesignator(unsigned char const** pText, unsigned char const* end, int32_t alternative) const;

    // Creates the record with its defaults when there is none.
    void InitLocaleTime();
    // InitLocaleTime, then FillZoneNames; 1 when a zone name was stored.
    int32_t RefreshLocaleTime();
    void DisposeLocaleTime();
    // Stores the zone names of 2003-01-01 and 2003-07-01; 1 when one was
    // stored, 0 when none, 2 without a record. proc null: the C library.
    int32_t FillZoneNames(ZoneNameProc proc = nullptr);

    // 1: no offset known (the engine never sets them); else 0 and *offset.
    int32_t GetZoneOffset(int32_t daylight, int32_t* offset, int32_t* extra);
    // The first of the four integers, 0 without a record.
    int32_t GetFirstValue() const;

    bool HasRecord() const { return m_rec != nullptr; }
    // The record itself, null before it is created; a target whose locale
    // has its own names and formats stores them here.
    LocaleTimeRec* Record() { return m_rec; }

private:
    int32_t GetName(LStrHandle const* names, int32_t count, ZBSubString* out, int32_t index) const;
    int32_t MatchName(LStrHandle const* names, int32_t count, unsigned char const** pText,
                      unsigned char const* end) const;
    bool SetDefaultLocaleTime();

    LocaleTimeRec* m_rec = nullptr;
};

extern LocaleTimeInfo gLocaleTime;

// The process-wide record.
LocaleTimeInfo* GetLocaleTimeInfo();
