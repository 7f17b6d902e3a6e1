/*
 * Builds and parses the names that tie an instance VI to its owner, and renames VIs to such names.
 * A number from one shared counter makes each name distinct, and the linker's hook tells whether a
 * candidate is taken. MakeInstanceVIName and ParseInstanceVIName share one fixed-width layout, so
 * a change to a width or the prefix must reach both. Finding an owner depends on the "Saved" name
 * being built the same way when the instance is named and when it is looked up.
 */
#include "vi/InstanceVINames.h"

#include <climits>
#include <cstring>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "manager/files/SpecialFolders.h"
#include "manager/format/PrintfEntry.h"
#include "manager/format/TextNum.h"
#include "manager/numeric/NumTypes.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "manager/report/HookCensus.h"
#include "manager/text/ZbString.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSaveModule[] = "panel/save";
constexpr char kCopyModule[] = "panel/copy";
constexpr uint32_t kVIFileType = FourCharCode("ZBIN");
constexpr unsigned char kSavedPrefix[] = "\x08Saved   ";
// The widths of the number and length fields after the prefix.
constexpr int32_t kNumberWidth = 11;
constexpr int32_t kLengthWidth = 3;
// 9 + 11 + 3 = 23 bytes come before the owner name, which thus starts at index 24 of the Pascal
// string.
constexpr int32_t kFieldsEnd = 9 + kNumberWidth + kLengthWidth;

int32_t s_nextInstanceID = 1;
HookSlot<LinkObjExistsFn> g_linkObjExists{"vi.InstallLinkObjExists"};

// Appends n bytes to the Pascal string, as far as 255 allow.
void Append(unsigned char* p, unsigned char const* bytes, int32_t n) {
    // With 250 bytes in p and n = 10, room is 5 and the last five bytes are dropped.
    int32_t const room = 255 - p[0];
    if (n > room)
        n = room;
    if (n <= 0)
        return;
    std::memcpy(p + 1 + p[0], bytes, static_cast<size_t>(n));
    p[0] = static_cast<unsigned char>(p[0] + n);
}

void AppendP(unsigned char* p, unsigned char const* s) {
    if (s)
        Append(p, s + 1, s[0]);
}

// The decimal number of the n characters at text.
int32_t FieldNumber(unsigned char const* text, int32_t n) {
    // The zeroed extra byte ends the text for DecimalTextToInt; n must not pass kNumberWidth.
    char field[kNumberWidth + 1] = {};
    std::memcpy(field, text, static_cast<size_t>(n));
    return DecimalTextToInt(field);
}

}  // namespace

void InstallLinkObjExists(LinkObjExistsFn fn) {
    g_linkObjExists.store(fn, std::memory_order_release);
}

int32_t DecimalTextToInt(char const* text) {
    if (!text)
        return 0;
    // DecStrToNum takes the address of the position, so it gets a local pointer.
    char const* position = text;
    return DecStrToNum(&position, static_cast<int32_t>(std::strlen(text)), kNumInt32);
}

void MakeInstanceVIName(unsigned char const* ownerName, int32_t number, unsigned char* out) {
    if (!out)
        return;
    unsigned char owner[256];
    if (!ownerName)
        ownerName = kTempCallerName;
    // The limit is 228: 9 + 11 + 3 + 228 + 4 gives exactly 255, the most a Pascal string can hold.
    owner[0] = static_cast<unsigned char>(ownerName[0] > kMaxInstanceOwnerName ? kMaxInstanceOwnerName : ownerName[0]);
    std::memcpy(owner + 1, ownerName + 1, owner[0]);
    // Owner "Main" and number 42 give "Instance ", nine blanks, "42", "  4", "Main" and then "
    // .vi", 31 bytes in all. The padding keeps the owner name at a fixed place whatever the
    // number.
    PPrintf(out, reinterpret_cast<unsigned char const*>("%p%11d%3d%p"), kInstanceVINameUnique, number,
            static_cast<int32_t>(owner[0]), owner);
    AppendP(out, kInstanceVINameUniqueSuffix);
}

int32_t ParseInstanceVIName(unsigned char const* name, unsigned char* ownerName, int32_t* number) {
    // A shorter name cannot hold both number fields, and reading them would run past its end.
    if (!name || name[0] < kFieldsEnd)
        return 0;
    if (StrNCaseCmp(reinterpret_cast<char const*>(name + 1), reinterpret_cast<char const*>(kInstanceVINameUnique + 1),
                    kInstanceVINameUnique[0]) != 0)
        return 0;
    int32_t const n = FieldNumber(name + 1 + 9, kNumberWidth);
    if (n < 1)
        return 0;
    // The number is stored before the length is checked, so it may be set even when the result is
    // 0.
    if (number)
        *number = n;
    int32_t const length = FieldNumber(name + 1 + 9 + kNumberWidth, kLengthWidth);
    // The owner name must end inside the name: a name of 31 bytes leaves 31 - 23 = 8, so a length
    // of 9 is refused. The " .vi" suffix is not checked.
    if (length < 1 || length > name[0] - kFieldsEnd)
        return 0;
    if (ownerName) {
        ownerName[0] = static_cast<unsigned char>(length);
        std::memcpy(ownerName + 1, name + 1 + kFieldsEnd, static_cast<size_t>(length));
    }
    return 1;
}

int32_t GetUniqueInstanceID() {
    int32_t const id = s_nextInstanceID;
    // The wrap comes before the addition, which would overflow at INT_MAX. It restarts at 1
    // because ParseInstanceVIName refuses numbers below 1.
    s_nextInstanceID = id >= INT_MAX ? 1 : id + 1;
    return id;
}

void SetNextUniqueInstanceID(int32_t next) {
    s_nextInstanceID = next < 1 ? 1 : next;
}

void MakeUniqueInstanceName(unsigned char const* ownerName, unsigned char* out, ZBContext* context) {
    if (!out)
        return;
    LinkObjExistsFn const exists = g_linkObjExists.load(std::memory_order_acquire);
    for (;;) {
        MakeInstanceVIName(ownerName, GetUniqueInstanceID(), out);
        // Each round takes a new number, so a taken name is not tried again until the counter
        // wraps. Without the hook the first name is accepted.
        if (!exists || !exists(LinkIdentity(out, context, nullptr, LinkIdentity::kArchiveUnknown)))
            return;
    }
}

VirtualInstrument* FindInstanceOwnerVIFromInstanceIdentity(LinkIdentity const& instance, int32_t savedPrefix) {
    unsigned char wanted[256];
    if (!ParseInstanceVIName(instance.GetSimpleName(), wanted, nullptr)) {
        DebugStream(kCopyModule, __LINE__, _rcsid_, kDWarnInternal)
            << "FindInstanceOwnerVIFromInstanceIdentity - ident does not reference instance VI";
        return nullptr;
    }
    bool const byFile = instance.GetPath() != nullptr;
    // For an instance with a path, the parsed owner name is replaced by the name of the file that
    // contains the instance.
    if (byFile && FNthName(instance.GetPath(), -2, wanted) != mgNoErr)
        return nullptr;
    ZBContext* const context = instance.GetContext();
    auto const next = GetContextServices().nextVI;
    for (VirtualInstrument* vi = context ? context->FirstVI() : nullptr; vi; vi = next ? next(vi) : nullptr) {
        unsigned char name[256] = {};
        if (byFile) {
            if (unsigned char const* simple = vi->Identity().GetSimpleName())
                AppendP(name, simple);
        } else {
            // This form has no file extension, so it matches owner names that were stored without
            // one, as RenameHeldInstanceVIs stores them when the prefix is off.
            MakeSavedVIName(vi, name, savedPrefix);
        }
        if (PStrCaseCmp(name, wanted) == 0)
            return vi;
    }
    return nullptr;
}

int32_t MakeSavedVIName(VirtualInstrument const* vi, unsigned char* out, int32_t withPrefix) {
    if (!out)
        return 0;
    // The name is copied because the extension is stripped in place and the VI's own identity must
    // not change.
    unsigned char simple[256] = {};
    if (vi)
        AppendP(simple, vi->Identity().GetSimpleName());
    int32_t const stripped = PStrStripRezExt(simple, kVIFileType);
    out[0] = 0;
    if (withPrefix)
        AppendP(out, kSavedPrefix);
    AppendP(out, simple);
    if (out[0] > kMaxSavedVIName)
        out[0] = kMaxSavedVIName;
    return stripped;
}

MgErr AddRTDPrefix(unsigned char* name, unsigned char const* prefix) {
    if (!name) {
        DebugStream(kSaveModule, __LINE__, _rcsid_, kDWarn) << "This VI does not have a name!";
        return 1000;
    }
    // The prefix may pass 255 bytes with "_rtd_": no name fits after it.
    unsigned char wanted[256 + 5];
    wanted[0] = 0;
    int32_t wantedLength = 0;
    if (prefix && prefix[0]) {
        std::memcpy(wanted, prefix, static_cast<size_t>(prefix[0]) + 1);
        std::memcpy(wanted + 1 + prefix[0], "_rtd_", 5);
        // The length is kept apart from wanted[0], since 255 + 5 = 260 does not fit in a byte.
        wantedLength = prefix[0] + 5;
    } else {
        std::memcpy(wanted + 1, "rtd_", 4);
        wantedLength = 4;
    }
    // A name that already has the prefix stays as it is, so a second call adds nothing.
    if (name[0] >= wantedLength && std::memcmp(name + 1, wanted + 1, static_cast<size_t>(wantedLength)) == 0)
        return mgNoErr;
    // With "rtd_" a name of 251 bytes still fits and one of 252 is refused. For a very long prefix
    // the limit is negative and even an empty name is refused.
    if (name[0] > 255 - wantedLength) {
        DebugStream(kSaveModule, __LINE__, _rcsid_, kDPrintf) << "VI name is too long.";
        return 1;
    }
    // Source and target overlap, hence memmove; the prefix then fills the gap. The caller's buffer
    // must have room for the longer name.
    std::memmove(name + 1 + wantedLength, name + 1, name[0]);
    std::memcpy(name + 1, wanted + 1, static_cast<size_t>(wantedLength));
    name[0] = static_cast<unsigned char>(name[0] + wantedLength);
    return mgNoErr;
}

MgErr RenameToUniqueInstance(VirtualInstrument* vi, unsigned char* newName, Path_t** path,
                             unsigned char const* ownerName) {
    if (!vi)
        return mgArgErr;
    if (vi->GetOwningLibrary())
        DebugStream("vi/InstanceVINames", __LINE__, _rcsid_, kDWarnInternal) << "we shouldn't be in a library";
    unsigned char name[256] = {};
    MakeUniqueInstanceName(ownerName ? ownerName : kTempCallerName, name, vi->GetContext());
    auto const rename = gVILinkHooks.renameVI.load();
    if (!rename)
        return 1;
    if (MgErr err = rename(vi, name, path, 1, 0))
        return err;
    // The caller's buffer is written after the rename has succeeded, so an error leaves it
    // unchanged.
    if (newName)
        std::memcpy(newName, name, size_t{name[0]} + 1);
    return mgNoErr;
}

MgErr RenameHeldInstanceVIs(VirtualInstrument* vi, std::vector<VirtualInstrument*> const& instances, int32_t mode) {
    if (!vi)
        return mgArgErr;
    VirtualInstrument::InstanceVIsLoaded& table = vi->Instances();
    std::vector<VirtualInstrument*> held;
    // The held VIs are looked up before any rename, while the table's identities still match them.
    // A VI that is not found is entered as null, to keep held[i] in step with table entry i.
    if (mode == 0) {
        auto const find = GetContextServices().findRealVIByIdentity;
        for (int32_t i = 0; i < table.Count(); ++i) {
            LinkIdentity const& id = table.IdentityAt(i);
            VIIdentityRef const ref{id.GetSimpleName(), id.GetContext(), id.GetPath(), LinkIdentity::kArchiveUnknown};
            VirtualInstrument* const found = find ? find(&ref) : nullptr;
            if (!found)
                DebugStream("vi/InstanceVINames", __LINE__, _rcsid_, kDWarn)
                    << "failed to find instance vi we're holding, caller vi: " << vi->Identity() << " ident: " << id;
            held.push_back(found);
        }
    } else {
        table.Clear();
    }
    unsigned char owner[256] = {};
    MakeSavedVIName(vi, owner, 0);
    MgErr err = mgNoErr;
    for (VirtualInstrument* instance : instances) {
        if (!instance)
            continue;
        // The old name is copied because the rename replaces the identity that owns it, and its
        // number is needed afterwards.
        unsigned char oldName[256] = {};
        if (unsigned char const* const simple = instance->Identity().GetSimpleName())
            std::memcpy(oldName, simple, size_t{simple[0]} + 1);
        if ((err = RenameToUniqueInstance(instance, nullptr, instance->Identity().GetPath(), owner)) != mgNoErr)
            break;
        if (mode != 0) {
            if (!ParseInstanceVIName(oldName, nullptr, nullptr)) {
                err = 1;
                break;
            }
            // The entry takes the old name's number and name, then the new identity.
            if ((err = table.AddHeld(LinkIdentity(oldName, instance->GetContext(), nullptr,
                                                  LinkIdentity::kArchiveUnknown))) != mgNoErr ||
                (err = table.ReplaceIdentity(table.Count() - 1, instance->Identity())) != mgNoErr)
                break;
        }
    }
    // This also runs after an error, so the table takes the new identities of the instances
    // renamed before it. An entry whose VI was not found gets an empty identity.
    if (mode == 0)
        for (int32_t i = 0; i < table.Count() && i < static_cast<int32_t>(held.size()); ++i)
            table.ReplaceIdentity(i, held[static_cast<size_t>(i)] ? held[static_cast<size_t>(i)]->Identity()
                                                                   : LinkIdentity());
    return err;
}
