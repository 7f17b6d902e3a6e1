// Reads arbitrary bytes as flat descriptors and as saved attribute parts.
// The first byte picks the reader and, for saved parts, the version. What the
// flat readers accept must survive writing it again and reading it back; every
// attribute read, from either form, must save and read back as itself, equal
// in every comparison, and copy as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TDUnits.h"

namespace {

// A zeroed flat descriptor of the code with room for the attribute's part.
std::vector<uint8_t> Header(uint32_t partSize, uint8_t code) {
    uint32_t const size = kFlatTDHeaderSize + partSize;
    std::vector<uint8_t> flat(size, 0);
    flat[0] = static_cast<uint8_t>(size >> 8);
    flat[1] = static_cast<uint8_t>(size);
    flat[3] = code;
    return flat;
}

TDIter It(std::vector<uint8_t>& bytes) {
    return TDIter(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Writes the attribute after a header of the code and reads it back with Read.
template <class Imp, class Read>
void RoundTrip(Imp const& attr, uint8_t code, Read read) {
    uint32_t const part = attr.GetFlatTDSize(0);
    if (part + kFlatTDHeaderSize > kFlatTDMaxSize)
        return;
    std::vector<uint8_t> flat = Header(part, code);
    attr.MakeFlatTD(It(flat), 0);
    Imp const back = read(It(flat));
    Check(back.IsSameAs(attr));
}

// The comparisons that take the same class.
int32_t Differ(TDNameImp const& a, TDNameImp const& b) { return a.Compare(&b) | a.CompareForSorting(&b); }
int32_t Differ(TDTypedefImp const& a, TDTypedefImp const& b) { return a.Compare(&b, 0) | a.CompareForSorting(&b); }
int32_t Differ(TDEnumImp const& a, TDEnumImp const& b) { return a.ItemsDiffer(&b) | a.CompareForSorting(&b); }
int32_t Differ(TDUnitsImp const& a, TDUnitsImp const& b) { return a.CompareForSorting(&b); }

// Interning and private copies, of each kind.
TDNameImpPtr CheckIn(TDNameImp const* a) { return CheckInName(a); }
TDTypedefImpPtr CheckIn(TDTypedefImp const* a) { return CheckInTypedef(a); }
TDEnumImpPtr CheckIn(TDEnumImp const* a) { return CheckInEnum(a); }
TDUnitsImpPtr CheckIn(TDUnitsImp const* a) { return CheckInUnits(a); }
TDNameImpPtr Clone(TDNameImp const* a) { return CloneName(a); }
TDTypedefImpPtr Clone(TDTypedefImp const* a) { return CloneTypedef(a); }
TDEnumImpPtr Clone(TDEnumImp const* a) { return CloneEnum(a); }
TDUnitsImpPtr Clone(TDUnitsImp const* a) { return CloneUnits(a); }

// The attribute saved at the current version reads back into an empty one
// (made by fresh) as the same attribute. The size it claims counts what a
// record writes around its parts too (the typedef's wrapper code and inner
// size: overhead bytes).
template <class Imp, class Fresh>
void SavedRoundTrip(Imp const& attr, Fresh fresh, int32_t overhead = 0) {
    HandleOutputBuf out(0);
    TDDataWriter writer(&out, kFlatTDCurrentVersion, kBigEndianizer);
    if (attr.FlattenTDPartsForSaving(&writer) != mgNoErr)
        return;
    int32_t claimed = 0;
    Check(attr.GetFlatSizeForSaving(&claimed, &writer, nullptr) == mgNoErr);
    std::vector<uint8_t> const saved = TakeHandleBytes(out.GetHandle(true));
    Check(claimed == static_cast<int32_t>(saved.size()) + overhead);
    MemInputBuf in(saved.data(), static_cast<uint32_t>(saved.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    TDAttrPtr<Imp> const back(fresh());
    Check(back->ConstructAttr(&reader) == mgNoErr && in.GetBytesRead() == saved.size());
    Check(back->IsSameAs(attr) && attr.IsSameAs(*back) && back->GetHashValue() == attr.GetHashValue());
    Check(Differ(attr, *back) == 0 && Differ(*back, attr) == 0);
    TDAttrPtr<Imp> const copy(Imp::NewCopy(attr));
    Check(!copy || (copy->IsSameAs(attr) && Differ(*copy, attr) == 0));
    // Interned twice, one shared attribute; a clone of it is private and the same.
    TDAttrPtr<Imp> const interned = CheckIn(&attr);
    if (!interned)
        return;
    Check(interned->IsCheckedIn() && interned->IsSameAs(attr) && CheckIn(back.get()) == interned);
    TDAttrPtr<Imp> const clone = Clone(interned.get());
    Check(!clone || (!clone->IsCheckedIn() && clone->IsSameAs(attr)));
}

void Deep(TDNameImp const& a) {
    SavedRoundTrip(a, [] { return new TDNameImp; });
    // Built through the handles from its text, the same name.
    ConstPStr const text = a.GetName();
    if (!text || std::memchr(text + 1, 0, text[0]))
        return;
    char cstr[256];
    std::memcpy(cstr, text + 1, text[0]);
    cstr[text[0]] = 0;
    TDWName w(cstr);
    Check(!w.IsNull() && w.GetImp()->IsSameAs(a) && TDRName(cstr).GetImp() == CheckInName(&a).get());
    Check(w.SetName("other") == mgNoErr && w.SetNamePStr(text) == mgNoErr && w.GetImp()->IsSameAs(a));
    Check(w.SetName(text + 1, text[0]) == mgNoErr && TDRName(w).GetImp() == CheckInName(&a).get());
}
void Deep(TDTypedefImp const& a) {
    SavedRoundTrip(a, [] { return new TDTypedefImp(0); }, 4);
    // Built through the handles from its names and value, the same typedef.
    TDWTypedef w(a.GetQualifiedName(), a.GetValue());
    Check(!w.IsNull() && w.GetImp()->IsSameAs(a));
    Check(TDRTypedef(a.GetQualifiedName(), a.GetValue()).GetImp() == CheckInTypedef(&a).get());
    TDWTypedef other;
    Check(other.SetQualifiedName(a.GetQualifiedName()) == mgNoErr && other.SetValue(a.GetValue()) == mgNoErr);
    Check(other.SetPath(nullptr) == mgNoErr && TDRTypedef(other).GetImp() == CheckInTypedef(&a).get());
    // The flat wrapper around a 32-bit integer carries the value and the last name.
    uint32_t const prefix = a.GetFlatTDSize(0);
    std::vector<uint8_t> flat(prefix + kFlatTDHeaderSize, 0);
    SetAWord(flat.data(), static_cast<int32_t>(flat.size()));
    TDIter const inner = a.MakeFlatTD(It(flat), 0);
    Check(inner && inner.Ptr() == flat.data() + prefix && FlatTDSize(inner) == kFlatTDHeaderSize);
    inner.Ptr()[3] = 0x03;
    TDTypedefImp const back(It(flat));
    CPStrList const& names = a.GetQualifiedName();
    ConstPStr const last = names.Count() ? names[names.Count() - 1] : nullptr;
    Check(back.GetValue() == a.GetValue() && back.GetQualifiedName().Count() == 1);
    Check(!last || PStrCmp(back.GetQualifiedName()[0], last) == 0);
}
void Deep(TDEnumImp const& a) {
    for (int32_t i = 0; i < a.GetNumItems(); ++i) {
        int32_t const found = a.FindItem(a.GetItem(static_cast<uint32_t>(i)));
        Check(found >= 0 && found <= i);
    }
    SavedRoundTrip(a, [] { return new TDEnumImp; });
    // Built through the handles item by item, the same enumeration.
    TDWEnum w;
    for (int32_t i = 0; i < a.GetNumItems(); ++i)
        Check(w.AppendPStr(a.GetItem(static_cast<uint32_t>(i))) == mgNoErr);
    Check(w.GetImp()->IsSameAs(a) && TDREnum(w).GetImp() == CheckInEnum(&a).get());
    Check((w << "more").GetNumItems() == a.GetNumItems() + 1 && w.InsertString("first", 0) == mgNoErr);
    Check(w.SetString("changed", 0) == mgNoErr && w.RemoveItem(0) == mgNoErr && w.RemoveAll() == mgNoErr);
    Check(w.GetNumItems() == 0 && TDREnum(w).GetImp() == TDREnum().GetImp());
    // Edits of a private copy keep the items in place.
    TDAttrPtr<TDEnumImp> const e(TDEnumImp::NewCopy(a));
    if (!e)
        return;
    int32_t const n = e->GetNumItems();
    auto const middle = static_cast<uint32_t>(n / 2);
    Check(e->InsertString("inserted", int32_t(middle)) == mgNoErr && e->GetNumItems() == n + 1);
    Check(PStrCmp(e->GetItem(middle), reinterpret_cast<ConstPStr>("\x08inserted")) == 0);
    Check(e->SetString("set", int32_t(middle)) == mgNoErr && e->FindItem(reinterpret_cast<ConstPStr>("\x03set")) >= 0);
    Check(e->InsertString("x", n + 2) == mgArgErr && e->SetString("x", n + 1) == mgArgErr);
    Check(e->RemoveItem(middle) == mgNoErr && e->GetNumItems() == n && e->RemoveItem(uint32_t(n)) == mgArgErr);
    Check(e->AppendPStr(reinterpret_cast<ConstPStr>("\x04last")) == mgNoErr && e->GetNumItems() == n + 1);
    Check(e->RemoveAll() == mgNoErr && e->GetNumItems() == 0);
}
void Deep(TDUnitsImp const& a) {
    a.HasNegativeCodes();
    for (int32_t code = -10; code < 12; ++code)
        a.GetUnit(code);
    SavedRoundTrip(a, [] { return new TDUnitsImp; });
    // Built through the handles code by code, the same units.
    TDWUnits w;
    for (int32_t code = -9; code <= 9; ++code)
        if (int32_t const exponent = a.GetUnit(code))
            w << TDUnitPair{code, static_cast<int16_t>(exponent)};
    Check(w.GetImp()->IsSameAs(a));
    TDRUnits const built(w);
    Check(built.IsSameAs(TDRUnits(CheckInUnits(&a))) && built.GetImp() == CheckInUnits(&a).get());
    Check(w.AddUnit(1, 1) == mgNoErr && w.SetUnit(1, 0) == mgNoErr && w.ClearUnits() == mgNoErr);
    Check(TDRUnits(w).GetImp() == TDRUnits().GetImp());
    // Edits of a private copy: a sum of 0 removes a code, codes above 9 are refused.
    TDAttrPtr<TDUnitsImp> const u(TDUnitsImp::NewCopy(a));
    if (!u)
        return;
    int32_t const before = u->GetUnit(3);
    Check(u->AddUnit(3, 1) == mgNoErr && u->GetUnit(3) == static_cast<int16_t>(before + 1));
    Check(u->AddUnit(3, -1) == mgNoErr && u->GetUnit(3) == before);
    Check(u->SetUnit(-13, 2) == mgNoErr && u->GetUnit(-3) == 2 && u->HasNegativeCodes());
    Check(u->SetUnit(10, 1) == mgArgErr && u->AddUnit(10, 1) == mgArgErr && u->SetUnit(0, 1 << 16) == mgArgErr);
    Check(u->ClearUnits() == mgNoErr && u->GetNumUnits() == 0);
}

void FlatReaders(std::vector<uint8_t>& bytes) {
    TDIter const it = It(bytes);
    FlatTDPartsEnd(it, 0);
    SkipTypedefWrappers(it);
    FlatTDEndPtr(it);

    TDNameImp name(it, 0);
    if (ConstPStr text = name.GetName()) {
        Check(text[0] > 0);
        std::vector<uint8_t> flat = Header(name.GetFlatTDSize(0), 0x03);
        name.MakeFlatTD(It(flat), 0);
        TDNameImp back(It(flat), 0);
        Check(back.IsSameAs(name));
    }

    Deep(name);

    TDTypedefImp typedefAttr(it);
    Check(typedefAttr.GetQualifiedName().Count() <= 1);
    Deep(typedefAttr);

    TDEnumImp enumAttr(it);
    RoundTrip(enumAttr, 0x15, [](TDIter flat) { return TDEnumImp(flat); });
    Deep(enumAttr);

    TDUnitsImp units(it);
    RoundTrip(units, 0x19, [](TDIter flat) { return TDUnitsImp(flat); });
    Deep(units);
}

void SavedReaders(uint8_t selector, uint8_t const* data, size_t size) {
    uint32_t const version = (selector & 1) ? kTypedefOneNameVersion : kFlatTDCurrentVersion;
    auto run = [&](auto& attr) {
        MemInputBuf in(data, static_cast<uint32_t>(size));
        TDDataReader reader(&in, version, kBigEndianizer);
        MgErr const err = attr.ConstructAttr(&reader);
        Check(in.GetBytesRead() <= size);
        if (err == mgNoErr)
            Deep(attr);
    };
    TDNameImp name;
    run(name);
    TDTypedefImp typedefAttr(0);
    run(typedefAttr);
    TDEnumImp enumAttr;
    run(enumAttr);
    TDUnitsImp units;
    run(units);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return MemManagerInit(nullptr) == mgNoErr ? 0 : 1;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > kFlatTDMaxSize)
        return 0;
    uint8_t const selector = data[0];
    // The readers take the bytes as their own buffer: copied, so nothing
    // beyond them is there to be read.
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (selector & 0x80)
        SavedReaders(selector, bytes.data(), bytes.size());
    else
        FlatReaders(bytes);
    return 0;
}
