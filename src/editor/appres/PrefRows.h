// The preferences a development host reads and sets: one row each, with
// its value type in the exchange record, the token of the configuration
// key it is kept under and where its value and default live.
#pragma once

#include <cstdint>
#include <span>

class ContextConfig;
struct zbConfigRec;

// Value types of the exchange record.
inline constexpr int32_t kPrefLong = 3;
inline constexpr int32_t kPrefStrList = 48;
inline constexpr int32_t kPrefPath = 50;

// The records a row's value is in: the application settings, or the
// configuration of the context being exchanged.
enum class PrefRecord : uint8_t { Settings, Context };

struct PrefRow {
    int32_t token;
    int32_t type;
    int32_t keyToken;
    PrefRecord record;
    // The field in the record of its kind.
    void* (*settingsField)(zbConfigRec& rec);
    void* (*contextField)(ContextConfig& config);
};

// The 23 rows in the order they are written.
std::span<PrefRow const> PrefRows();
// The row of a token, or null.
PrefRow const* FindPrefRow(int32_t token);
// The row's value type; 0 (reported) for a token without a row.
int32_t IndexToType(int32_t token);

// The row's field in the live records and in the defaults records.
void* PrefValue(PrefRow const& row, ContextConfig& config);
void* PrefDefault(PrefRow const& row);
