#include "editor/events/PurgeEvents.h"

#include "editor/base/ExecRecordAccess.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

// What an argument word of a message is compared with.
enum class Target { kVI, kDataSpace, kHeader };

// Lists end at the first 0.
struct PurgeRule {
    int32_t messages[12];
    int args[2];  // a match in any of them counts
    Target target;
    bool reported;
};

const PurgeRule kVIRules[] = {
    {{1, 2, 5, 9, 10, 13, 14, 21, 23, 25, 48, 55}, {1}, Target::kVI, false},
    {{8, 12}, {2}, Target::kVI, true},
};

const PurgeRule kDSRules[] = {
    {{1, 2, 48}, {3}, Target::kHeader, true},   {{6, 8, 18}, {1}, Target::kDataSpace, true},
    {{7, 11}, {1}, Target::kHeader, true},      {{10}, {2, 3}, Target::kHeader, true},
    {{12}, {1}, Target::kDataSpace, false},
};

bool IsZBMessage(WEvent const& e) {
    return e.what == kWEvZBMessage || e.what == -kWEvZBMessage;
}

template <size_t N>
PurgeRule const* RuleFor(PurgeRule const (&rules)[N], intptr_t message) {
    for (PurgeRule const& rule : rules)
        for (int32_t m : rule.messages)
            if (m == message && m != 0)
                return &rule;
    return nullptr;
}

template <size_t N>
int32_t Matches(PurgeRule const (&rules)[N], WEvent const& e, intptr_t const (&targets)[3], char const* report) {
    if (!IsZBMessage(e))
        return 0;
    PurgeRule const* rule = RuleFor(rules, MsgNumber(e));
    if (!rule)
        return 0;
    intptr_t const target = targets[static_cast<int>(rule->target)];
    for (int arg : rule->args) {
        if (arg == 0 || MsgArg(e, arg) != target)
            continue;
        if (rule->reported)
            DebugStream("editor/purge", __LINE__, _rcsid_, kDPrintf)
                << report << DbgFmtPtr(reinterpret_cast<void const*>(MsgNumber(e)));
        return 1;
    }
    return 0;
}

}  // namespace

int32_t PurgeVIEvents(WEvent const* event, VirtualInstrument* vi) {
    if (!event)
        return 0;
    WPostedProc const closeNoisily = GetMainEventServices().closeVINoisilyProc;
    if (event->what == kWEvProcCall)
        return closeNoisily && event->data[0] == reinterpret_cast<intptr_t>(closeNoisily) &&
               event->data[1] == reinterpret_cast<intptr_t>(vi);
    intptr_t const targets[3] = {reinterpret_cast<intptr_t>(vi), 0, 0};
    return Matches(kVIRules, *event, targets, "PurgeVIEvents: Got rid of user event ");
}

int32_t PurgeDSHeaderEvents(WEvent const* event, DataSpace* dataSpace) {
    if (!event)
        return 0;
    intptr_t const targets[3] = {0, reinterpret_cast<intptr_t>(dataSpace),
                                 reinterpret_cast<intptr_t>(DataSpaceHeader(dataSpace))};
    return Matches(kDSRules, *event, targets, "PurgeDSHeaderEvents: Got rid of user event ");
}

int32_t WPurgeVIEvents(VirtualInstrument* vi) {
    return WPurgeEvents(
        [](WEvent const* e, intptr_t arg) { return PurgeVIEvents(e, reinterpret_cast<VirtualInstrument*>(arg)); },
        reinterpret_cast<intptr_t>(vi));
}

int32_t WPurgeDSHeaderEvents(DataSpace* dataSpace) {
    return WPurgeEvents(
        [](WEvent const* e, intptr_t arg) { return PurgeDSHeaderEvents(e, reinterpret_cast<DataSpace*>(arg)); },
        reinterpret_cast<intptr_t>(dataSpace));
}
