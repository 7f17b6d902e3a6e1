// Reads arbitrary bytes as flat identities, saved identities and flat refnum
// descriptors through the bounded entry points. The first byte picks what is
// read and the version (the older forms convert through the type mutation
// and the object ids' sizing). What is read must write a flat
// or saved form that reads back as the same interned object (the saved form
// of one holding measurement data as one of its kind, that of an automation
// identity claiming no GUIDs without its words), and a refnum
// descriptor must read its cookie data from the rest within bounds. A refnum
// read compares with refnums of every kind in an order that holds both
// ways, copies and converts its cookies, saves alone and twice in a
// cluster, and a private copy of it, its identity or contained type set
// back, checks in as itself; converting the Booleans of copies leaves it
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "RIDoFuzzSupport.h"
#include "data/mutation/TypeMutation.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "objmgr/objectids/ObjectIds.h"
#include "objmgr/sessions/GenericSessions.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/saved/TDSavedTypeList.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDEventRefnumKinds.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdOldForms.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDSimpleRefnumKinds.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/refnum/TDZBObjRIDo.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

// The kind-8 flags repair range, the first current form, older forms, the
// placeholder refnum data, and the current version both ways.
constexpr uint32_t kVersions[] = {0x08208002, 0, 0x08002130, 0x08002126, 0x08002125, 0x06001FFF, 0x08002143};

enum class What : uint8_t { kFlatRIDo, kSavedRIDo, kRefnumFromRIDo, kFlatRefnum };

// The identity's flat form reads back as the same interned identity; that of
// a basic identity read as it is is the bytes it was read from.
void FlatRIDoRoundTrip(TDROMId const& id, uint8_t const* read, bool asItIs) {
    int32_t const size = id.GetFlatTDSize(0);
    uint8_t* const flat = id.NewFlatTD(0);
    Check(size >= 2 && flat);
    if (asItIs && id.IsBasicRIDo())
        Check(std::memcmp(flat, read, static_cast<size_t>(size)) == 0);
    TDROMIdConst const back(flat, flat + size, nullptr, 0);
    Check(back.GetTDOMIdImpPtr() == id.GetTDOMIdImpPtr());
    // Written into a block of the caller's, the same bytes; a private copy
    // checks in as the identity again.
    std::vector<uint8_t> block(static_cast<size_t>(size), 0xA5);
    Check(id.MakeFlatTD(block.data(), 0) && std::memcmp(block.data(), flat, block.size()) == 0);
    TDWOMId const own(id);
    Check(TDROMIdConst(own).GetTDOMIdImpPtr() == id.GetTDOMIdImpPtr());
    DSDisposePtr(flat);
}

// Measurement data in the types the identity holds, whose saved records
// rebuild their carried cluster from the flavor.
bool HoldsMeasureData(TDOMIdImp const& id) {
    return AnyRIDo<HoldsOwnMeasureData>(id);
}

// Both identities write the same flat form: a name absent in one and empty
// in the other inside a type they hold (an object reference's strict type)
// makes them compare apart though they read back alike.
bool SameFlatForm(TDOMIdImp const& a, TDOMIdImp const& b) {
    TDROMId const x(const_cast<TDOMIdImp*>(&a));
    TDROMId const y(const_cast<TDOMIdImp*>(&b));
    int32_t const size = x.GetFlatTDSize(0);
    if (size != y.GetFlatTDSize(0))
        return false;
    uint8_t* const fx = x.NewFlatTD(0);
    uint8_t* const fy = y.NewFlatTD(0);
    bool const same = fx && fy && std::memcmp(fx, fy, static_cast<size_t>(size)) == 0;
    DSDisposePtr(fx);
    DSDisposePtr(fy);
    return same;
}

// The records an identity refers to (a container's type), then its parts:
// the parts take the bytes sizing says, and all reads back as an identity of
// the kind, an equal one (one comparing alike for an absent session name)
// unless it holds measurement data.
void SavedRIDoRoundTrip(TDOMIdImp const& id) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    if (id.FlattenRIDoForSaving(&writer) != mgNoErr)
        return;
    int32_t const records = writer.GetNumTDs();
    uint32_t const start = buf.GetBytesWritten();
    int32_t size = 0;
    if (id.GetFlatSizeForSaving(&size, &writer) != mgNoErr || id.FlattenRIDoPartsForSaving(&writer) != mgNoErr)
        return;
    DSHandle h = buf.GetHandle(true);
    Check(h != nullptr);
    auto const total = static_cast<uint32_t>(DSGetHandleSize(h));
    Check(total == start + static_cast<uint32_t>(size));
    MemInputBuf in(*h, total);
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    for (int32_t i = 0; i < records; ++i)
        Check(static_cast<bool>(ConstructEltTD(&reader)));
    TDOMIdImpPtr const back = NewRIDoFromReader(&reader);
    Check(back && in.GetBytesRead() == total && back->GetRIDoKind() == id.GetRIDoKind());
    if (!HoldsMeasureData(id))
        Check(back->IsSameAs(id) || DropsUnflaggedAutoWords(id, *back) || HoldsNestedUnflaggedAutoWords(id) ||
              (HasAbsentSessionName(id) && (back->RIDoCmp(&id) == 0 || SameFlatForm(*back, id))));
    DSDisposeHandle(h);
}

void Identity(uint8_t const* p, uint8_t const* end, uint32_t version) {
    TDROMIdConst const id(p, end, nullptr, version);
    TDWOMId const own(p, end, nullptr, version);
    // Old forms are converted by the read-only handle only.
    bool const old = IsOldRIDoVersion(version);
    Check(old || id.HasRIDo() == own.HasRIDo());
    if (own.HasRIDo()) {
        Check(old || TDROMIdConst(own).GetTDOMIdImpPtr() == id.GetTDOMIdImpPtr());
        Check(own.RIDoCmp(own) == 0 || own.RIDoCmp(own) == 0x40);
    }
    if (!id.HasRIDo())
        return;
    Check(id.GetTDOMIdImpPtr()->CheckIn() == id.GetTDOMIdImpPtr());
    FlatRIDoRoundTrip(id, p, !old);
    SavedRIDoRoundTrip(*id.GetTDOMIdImpPtr());
}

// The first byte tells how many saved records (up to 3) come before the
// identity's parts, for the indices in them.
void SavedIdentity(uint8_t const* p, size_t size) {
    if (size < 1)
        return;
    MemInputBuf in(p + 1, static_cast<uint32_t>(size - 1));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    for (uint8_t i = 0; i < p[0] % 4; ++i)
        ConstructEltTD(&reader);
    TDOMIdImpPtr const id = NewRIDoFromReader(&reader);
    if (!id)
        return;
    Check(in.GetBytesRead() <= size - 1);
    TDROMId const interned(id->CheckIn());
    Check(interned.HasRIDo());
    SavedRIDoRoundTrip(*interned.GetTDOMIdImpPtr());
}

// Refnums of every kind, plain and of a type, to compare with.
std::vector<TDR> const& Gallery() {
    static std::vector<TDR> const gallery = [] {
        TDR const int32 = TDRInt32();
        TDR const string = TDRString();
        return std::vector<TDR>{TDRGenericRefnum(),
                                TDROccurrenceRefnum(),
                                TDRTCPNetConnRefnum(),
                                TDRDataLogRefnum(),
                                TDRDataLogRefnum(int32),
                                TDRNotifierRefnum(int32, nullptr),
                                TDRQueueRefnum(string, nullptr),
                                TDRUserEventRefnum(int32),
                                TDRFIFORefnum(int32, nullptr),
                                TDRRefnum(TDRZBObjRIDo(2, TDR())),
                                TDRRefnum(TDRZBObjRIDo(500, int32)),
                                TDRUserDefinedRefnum(),
                                TDRUserDefinedTagRefnum("K", "C"),
                                TDRVisaRefnum("Instr"),
                                TDRIVIRefnum(),
                                TDRRefnum(TDRAutoRIDo()),
                                TDREventRegRefnum(nullptr),
                                TDRCallbackRefnum()};
    }();
    return gallery;
}

int32_t Sign(int32_t n) {
    return (n > 0) - (n < 0);
}

// Comparisons with every kind, and with a string and an integer, answer
// without harm, and sorting orders each pair the same way from both sides.
void Comparisons(TDR const& td) {
    auto const compare = [&td](TDR const& other) {
        for (int32_t options : {0, 0x2000, 0x40000, 0x10}) {
            td.CmpTD(other, options);
            other.CmpTD(td, options);
        }
        Check(Sign(td.CompareForSorting(other)) == -Sign(other.CompareForSorting(td)));
    };
    for (TDR const& other : Gallery())
        compare(other);
    compare(TDRString());
    compare(TDRInt32());
}

// The cookies copy as they are, and convert into integers, into a refnum of
// every kind and into a string, whose handle, if any, is released.
void CookieOperations(TDR const& td, uint32_t const* cookies, int32_t count) {
    TDR const int32 = TDRInt32();
    TDR const uint32 = TDRUInt32();
    TDR const string = TDRString();
    for (int32_t i = 0; i < count; ++i) {
        uint32_t copy = 0;
        Check(td.CopyData(&cookies[i], &copy, nullptr, 0) == mgNoErr && copy == cookies[i]);
        for (TDR const& to : {int32, uint32, td, Gallery()[0], Gallery()[5], Gallery()[12]}) {
            uint32_t converted = 0;
            td.CopyDataConvert(to, &cookies[i], &converted, 0);
        }
        void* text[2] = {nullptr, nullptr};
        if (td.CopyDataConvert(string, &cookies[i], text, 0) == mgNoErr)
            string.DeflateData(text, 1);
    }
}

// A refnum descriptor reads count cookies from the bytes within them.
void CookieData(TDR const& td, uint8_t const* p, size_t size, uint32_t version) {
    MemInputBuf in(p, static_cast<uint32_t>(size));
    TDDataReader reader(&in, version, kBigEndianizer);
    int32_t const count = size ? p[0] % 8 : 0;
    std::vector<uint32_t> data(static_cast<size_t>(count) + 1, 0xA5A5A5A5u);
    int32_t err = 0;
    int32_t const consumed = td.ReadData(&reader, data.data(), count, &err);
    Check(consumed >= 0 && static_cast<size_t>(consumed) <= size && data.back() == 0xA5A5A5A5u);
    if (err == mgNoErr)
        CookieOperations(td, data.data(), count);
}

// The saved form of the refnum alone and of a cluster holding it twice,
// whose second element refers to the first's record, reads back as the
// same type (alike where the saved forms lose what they cannot hold).
void SavedRoundTrip(TDR const& td) {
    // Sized again for a writer that holds its record, it adds nothing.
    PreflightOutputBuf counting;
    TDDataWriter writer(&counting, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t again = 0;
    if (td.FlattenTDForSaving(&writer, nullptr) == mgNoErr)
        Check(td.GetFlatSizeForSaving(&again, &writer) == mgNoErr && again == 0);
    TDWCluster pair;
    if (pair.AppendEltTD(td) != mgNoErr || pair.AppendEltTD(td) != mgNoErr)
        return;
    for (TDR const& saved : {td, TDR(pair)}) {
        DSHandle block = nullptr;
        if (FlattenOneType(saved, kFlatTDCurrentVersion, &block, nullptr) != mgNoErr)
            continue;
        int32_t claimed = 0;
        Check(GetSavedSizeOfType(saved, kFlatTDCurrentVersion, &claimed) == mgNoErr &&
              claimed == DSGetHandleSize(block));
        TDR back;
        Check(UnFlattenOneType(block, kFlatTDCurrentVersion, nullptr, &back, nullptr) == mgNoErr);
        if (!HoldsMeasureData(saved))
            Check(back == saved || ((HoldsAbsentSessionName(saved) || HoldsUnflaggedAutoWords(saved)) &&
                                    (back.CmpTD(saved, 0) == 0 || SameFlatTD(back, saved))));
        DSDisposeHandle(block);
    }
}

// The Booleans of private copies converted either way, and back, change
// only what the copies hold alone: the refnum read writes the same flat form
// after as before.
void BooleanConversions(TDR const& td) {
    uint32_t const size = td.GetFlatTDSize(0);
    uint8_t* const before = td.NewFlatTD(0);
    for (int32_t target : {0, 1}) {
        TDW const copy(td);
        TDImpPtr part = copy.GetTDImpPtr();
        if (!part)
            continue;
        ConvertBooleanTDs(part, target);
        ConvertBooleanTDs(part, !target);
        Check(!TDR(TDW(part, 1)).IsEmpty() || part->IsCheckedIn());
    }
    uint8_t* const after = td.NewFlatTD(0);
    Check(!before || (after && td.GetFlatTDSize(0) == size && std::memcmp(before, after, size) == 0));
    DSDisposePtr(before);
    DSDisposePtr(after);
}

// A private copy given its own identity, and a container its own contained
// type, checks in as the refnum again; unephemeralized it is not ephemeral.
void PrivateCopies(TDR const& td) {
    TDW own(td);
    TDWRefnum w(own.GetTDImpPtr(), 1);
    if (w.IsEmpty())
        return;
    td.DefinedType(0);
    TDWOMId const id = w.GetRIDo();
    if (!id.IsNull())
        Check(w.SetRIDo(id) == mgNoErr);
    // An identity of another kind is refused, the refnum left as it is.
    TDRBasicRIDo const other(w.GetRIDoKind() == 4 ? 5u : 4u);
    Check(id.IsNull() || w.SetRIDo(other) == mgArgErr);
    TDRContainerRefnum const c(td.GetTDImpPtr(), 1);
    if (!c.IsEmpty()) {
        TDR const contained = c.GetContainedTD();
        TDRContainerRIDo const rido = c.GetRIDo();
        Check(rido.IsNull() || rido.GetContainedTD() == contained);
        TDWContainerRefnum const wc(own.GetTDImpPtr(), 1);
        TDW const mine = wc.GetContainedTD();
        Check(mine.IsEmpty() == contained.IsEmpty());
        if (!contained.IsEmpty())
            Check(wc.SetContainedTD(contained) == mgNoErr);
    }
    Check(TDR(own) == td);
    own.UnephemeralizeTD();
    Check(!own.IsEphemeral());
    BooleanConversions(td);
}

void RefnumOperations(TDR const& td) {
    Comparisons(td);
    SavedRoundTrip(td);
    PrivateCopies(td);
}

void RefnumFromRIDo(uint8_t const* p, uint8_t const* end, uint32_t version) {
    TDRRefnum const r(p, end, nullptr, version);
    TDWRefnum const w(p, end, nullptr, version);
    if (r.IsEmpty())
        return;
    Check(r.IsRefnum() && r.GetTDImpPtr()->IsCheckedIn());
    Check(TDRRefnum(r.GetRIDo()).IsEmpty() || TDRRefnum(r.GetRIDo()) == r);
    if (!w.IsEmpty())
        Check(TDR(w) == r);
    // A private refnum sharing the identity checks in as the refnum of it;
    // unephemeralized, it leaves the shared identity as it was.
    TDWRefnum sharing(r.GetRIDo());
    if (!sharing.IsEmpty()) {
        bool const ephemeral = r.IsEphemeral();
        Check(TDR(sharing) == TDRRefnum(r.GetRIDo()));
        sharing.UnephemeralizeTD();
        Check(!sharing.IsEphemeral() && r.IsEphemeral() == ephemeral);
        Check(ephemeral || TDR(sharing) == TDRRefnum(r.GetRIDo()));
    }
    CookieData(r, p, static_cast<size_t>(end - p), version);
    RefnumOperations(r);
}

void FlatRefnum(uint8_t* p, size_t size, uint32_t version) {
    TDR const td = TDRFromFlatTD(p, static_cast<uint32_t>(size), 0, version);
    if (td.IsEmpty() || !td.IsRefnum())
        return;
    Check(td.CmpTD(td, 0) == 0);
    uint8_t* const written = td.NewFlatTD(0);
    Check(written != nullptr);
    uint32_t const length = FlatTDSize(TDIter(written, kFlatTDHeaderSize));
    Check(TDRFromFlatTD(written, length, 0, 0) == td);
    DSDisposePtr(written);
    TDIter const whole = FlatTDWhole(TDIter(p, static_cast<uint32_t>(size)));
    CookieData(td, p + whole.Avail(), size - whole.Avail(), version);
    RefnumOperations(td);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureZoneAndQuietReports();
    RegisterTypeDescFamilies();
    InstallTypeMutationServices();
    InstallObjectIdServices();
    InstallObjectClassServices();
    InstallGenericSessionServices();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 2 * kFlatTDMaxSize)
        return 0;
    uint32_t const version = kVersions[(data[0] >> 2) % (sizeof kVersions / sizeof kVersions[0])];
    // A copy of exactly the bytes given: nothing beyond them can be read.
    std::vector<uint8_t> bytes(data + 1, data + size);
    uint8_t* const p = bytes.data();
    uint8_t const* const end = p + bytes.size();
    switch (static_cast<What>(data[0] & 3)) {
        case What::kFlatRIDo:
            Identity(p, end, version);
            break;
        case What::kSavedRIDo:
            SavedIdentity(p, bytes.size());
            break;
        case What::kRefnumFromRIDo:
            RefnumFromRIDo(p, end, version);
            break;
        case What::kFlatRefnum:
            FlatRefnum(p, bytes.size(), version);
            break;
    }
    return 0;
}
