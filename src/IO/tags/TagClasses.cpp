/*
 * Turns a tag class name, given as a Pascal string, into its numeric tag type by a linear search
 * of a fixed table. GetTagType does the lookup and Names the comparison.
 */
#include "IO/tags/TagClasses.h"

#include <algorithm>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

// Shared by the "Gen" row and the fallback, so a result of 5 does not tell a known generic class
// from an unknown name; only the latter is reported.
constexpr int32_t kGenClassTagType = 5;

struct TagClass {
    char const* name;
    int32_t tagType;
};

// Compared in this order.
constexpr TagClass kTagClasses[] = {
    {"VISA", 4},          {"IVI", 3},           {"OldDAQ", 2},         {"SamplixTask", 9},   {"SamplixChannel", 10},
    {"SamplixScale", 11}, {"SamplixDevice", 12}, {"sxTerminal", 13},   {"SamplixPhysChan", 14},
    {"SamplixTrigger", 15}, {"SamplixSwitch", 16}, {"SamplixSignal", 17}, {"Terrapod", 7},    {"Motion", 8},
    {"CANTask", 19},      {"CANInterface", 20}, {"CANChannel", 21},    {"Gen", kGenClassTagType},
    {"OpenSessions", 22},
};

// The length byte must agree first, so a prefix such as "CAN" never matches "CANTask"; case
// counts.
bool Names(ConstPStr p, char const* text) {
    int32_t const n = StrLen(text);
    return p[0] == n && std::equal(p + 1, p + 1 + n, reinterpret_cast<unsigned char const*>(text));
}

}  // namespace

int32_t GetTagType(ConstPStr tagClass) {
    if (!tagClass)
        return 0;
    for (TagClass const& c : kTagClasses) {
        if (Names(tagClass, c.name))
            return c.tagType;
    }
    // Holds the longest Pascal string, 255 characters, and its terminator.
    char text[256];
    PToCStr(tagClass, text);
    DebugStream("IO/tags/TagClasses", __LINE__, _rcsid_, kDPrintf)
        << "GetTagType : tagClass '" << text << "' assinged tagType of kGenClassTagType";
    return kGenClassTagType;
}
