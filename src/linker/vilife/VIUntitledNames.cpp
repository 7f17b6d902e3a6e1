/*
 * Finds free names by counting: a candidate is formatted, looked up among the link objects of the
 * context, and replaced by the next one while it is taken. NewUntitledName counts per VI type, and
 * NewUntitledIdentity wraps its result; RenameTemplates uses one number for a whole pass and a try
 * number for clashes. The counters are shared by all contexts, and nothing here locks them.
 */
#include "linker/vilife/VIUntitledNames.h"

#include <algorithm>
#include <cstring>

#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/instr";
constexpr uint32_t kWaitsForName = 0x1000;  // viFlags4

int32_t gNextNumber[kUntitledCounters] = {};
int32_t gRenameTemplatesCounter = 0;

// Types 2 and 11 draw from one sequence, so slot 11 of the array stays unused.
int32_t CounterIndex(int16_t viType) {
    return viType == 11 ? 2 : viType;
}

auto const* Fmt(char const* text) {
    return reinterpret_cast<unsigned char const*>(text);
}

bool IdentityInUse(unsigned char const* name, ZBContext* context) {
    return LinkObj::FindInBuckets(LinkIdentity(name, context, nullptr, LinkIdentity::kArchiveUnknown), kLinkObjBase) !=
           nullptr;
}

// The simple name without its file extension, cut to the template length.
void TemplateStem(unsigned char const* name, PStr out) {
    // The search runs from the end, so only the last extension goes: "a.b.vit" gives "a.b", and a
    // name without a dot stays whole.
    int32_t n = name ? name[0] : 0;
    for (int32_t i = n; i >= 1; --i)
        if (name[i] == '.') {
            n = i - 1;
            break;
        }
    // The cut leaves room in a 255-character Pascal string: a space, two numbers of ten digits, a
    // dash and ".ctl" add 26, which makes 222 at most.
    n = std::min(n, kTemplateNameCut);
    out[0] = static_cast<unsigned char>(n);
    if (n > 0)
        std::memcpy(out + 1, name + 1, static_cast<size_t>(n));
}

}  // namespace

int32_t UntitledCounter(int16_t viType) {
    return viType >= 0 && viType < kUntitledCounters ? gNextNumber[CounterIndex(viType)] : 0;
}

void SetUntitledCounter(int16_t viType, int32_t value) {
    if (viType >= 0 && viType < kUntitledCounters)
        gNextNumber[CounterIndex(viType)] = value;
}

int32_t RenameTemplatesCounter() {
    return gRenameTemplatesCounter;
}

void SetRenameTemplatesCounter(int32_t value) {
    gRenameTemplatesCounter = value;
}

int32_t NewUntitledName(PStr out, int16_t viType, ZBContext* context) {
    if (viType < 0 || viType >= kUntitledCounters) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Invalid viType passed to NewUntitledName";
        viType = 0;
    }
    unsigned char base[256];
    UntitledBaseName(viType, base);
    int32_t& counter = gNextNumber[CounterIndex(viType)];
    unsigned char name[256];
    do {
        // Added as unsigned and masked, so the number after 0x7FFFFFFF is 0 and the sum never
        // overflows a signed integer. A number whose name is taken is used up: after 4, with 5 in
        // use, the result is 6.
        counter = static_cast<int32_t>((static_cast<uint32_t>(counter) + 1) & 0x7FFFFFFF);
        if (viType == VirtualInstrument::kProbeVI)
            PPrintf(name, Fmt("[%d] %p"), counter, base);
        else
            PPrintf(name, Fmt("%p %d"), base, counter);
    } while (IdentityInUse(name, context));
    // Copies the length byte and the text, so out needs up to 256 bytes; null just takes the
    // number.
    if (out)
        std::memcpy(out, name, static_cast<size_t>(name[0]) + 1);
    return counter;
}

void NewUntitledIdentity(LinkIdentity* out, int16_t viType, ZBContext* context, int32_t* number) {
    unsigned char name[256];
    int32_t const n = NewUntitledName(name, viType, context);
    if (out)
        *out = LinkIdentity(name, context, nullptr, LinkIdentity::kArchiveUnknown);
    if (number)
        *number = n;
}

void RenameTemplates(ZBContext* context) {
    // Raised once per call, so all templates of a pass share it. Two templates with the stem
    // "Report" in pass 3 become "Report 3.vi" and "Report 3-1.vi" once the first name is in use.
    int32_t const counter = ++gRenameTemplatesCounter;
    for (VirtualInstrument* vi = TestSetHead(context); vi; vi = vi->NextInTestSet()) {
        if (!(vi->GetVIFlags2() & VirtualInstrument::kTemplate) || !(vi->GetVIFlags4() & kWaitsForName))
            continue;
        // Both flags go, so a later pass leaves this VI alone.
        vi->SetVIFlags2(vi->GetVIFlags2() & ~VirtualInstrument::kTemplate);
        vi->SetVIFlags4(vi->GetVIFlags4() & ~kWaitsForName);
        unsigned char stem[256];
        TemplateStem(vi->Identity().GetSimpleName(), stem);
        auto const* const ext = Fmt(vi->GetVIType() == VirtualInstrument::kControlVI ? ".ctl" : ".vi");
        unsigned char name[256];
        for (int32_t attempt = 0;; ++attempt) {
            if (attempt == 0)
                PPrintf(name, Fmt("%p %d%s"), stem, counter, ext);
            else
                PPrintf(name, Fmt("%p %d-%d%s"), stem, counter, attempt, ext);
            // The last attempt is accepted even if taken, before the increment could overflow.
            if (!IdentityInUse(name, context) || attempt == INT32_MAX)
                break;
        }
        LinkIdentity const renamed(name, context, nullptr, LinkIdentity::kArchiveUnknown);
        vi->SetIdentity(renamed);
        // IdentityInUse looks at link objects and not at VIs, so the link object must follow for
        // the next template to see this name as taken.
        if (VILinkObj* const obj = vi->GetLinkObj())
            obj->UpdateNameSelf(renamed, LinkObj::kFollowRefers);
    }
}
