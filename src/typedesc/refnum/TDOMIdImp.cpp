/*
 * Supplies the bodies an identity class falls back on, the comparison entry and the dictionary of
 * interned identities. The base knows just the 16-bit kind: it sizes, hashes, writes and compares
 * that word, and derived classes add their own parts by overriding. RIDoCmp settles a missing
 * identity or a different kind first, so the RIDoCmpCore it calls can rely on two identities of
 * one kind.
 */
#include "typedesc/refnum/TDOMIdImp.h"

#include <typeinfo>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDDataWriter.h"

static const char _rcsid_[] = "";

// The dictionary first: the null holder goes first at shutdown.
Dictionary<TDOMIdImpPtr, TDOMIdImp> gRIDoDictionary;
TDOMIdImpPtr const gNullRIDoImpPtr;

namespace {

constexpr char kModule[] = "typedesc/TDOMId";
constexpr int32_t kKindWordSize = 2;

}  // namespace

TDOMIdImp::TDOMIdImp(unsigned short const* flat, uint32_t)
    : m_kind(static_cast<RIDoKind>(GetAWord(flat))) {}

int32_t TDOMIdImp::GetFlatTDSize(uint32_t) const {
    return kKindWordSize;
}

MgErr TDOMIdImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter*) const {
    *size = kKindWordSize;
    return mgNoErr;
}

uint32_t TDOMIdImp::GetHashValue() const {
    // The cast makes the product unsigned. Two uint16_t values would promote to int, which 0xFFFF
    // * 0xFFFF = 4294836225 overflows. Kind 8 hashes to 64.
    return static_cast<uint32_t>(m_kind) * m_kind;
}

// Identities of different classes are never the same, even where their
// kinds and the parts they share agree.
bool TDOMIdImp::IsSameAs(TDOMIdImp const& other) const {
    return m_kind == other.m_kind && typeid(*this) == typeid(other);
}

int32_t TDOMIdImp::UnephemeralizeTD(int32_t queryOnly) {
    if (!queryOnly)
        InvalidateHash();
    return 0;
}

uint8_t* TDOMIdImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    if (allocate) {
        // The size call is virtual, so the block has room for a derived class's whole body
        // although this method writes just the kind word. A size of 0 or less gives null, as a
        // failed allocation does.
        int32_t const size = GetFlatTDSize(version);
        buffer = size > 0 ? DSNewPClr(static_cast<uint32_t>(size)) : nullptr;
    }
    if (!buffer)
        return nullptr;
    SetAWord(buffer, m_kind);
    return buffer;
}

MgErr TDOMIdImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI16(static_cast<int16_t>(m_kind));
    return mgNoErr;
}

int32_t TDOMIdImp::RIDoCmpCore(TDOMIdImp const*, int32_t) const {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
        << "RIDoCmp: unrecognized RIDoKind 0x" << DbgFmtNum(static_cast<unsigned long>(m_kind), "%lx");
    return kRIDoCmpIncompatible;
}

int32_t TDOMIdImp::RIDoCmp(TDOMIdImp const* other, int32_t flags) const {
    if (!other || other->m_kind != m_kind)
        return kRIDoCmpOtherKind;
    return RIDoCmpCore(other, flags);
}

size_t PurgeRIDoDictionary() {
    return gRIDoDictionary.Purge();
}
