#include "typedesc/support/RefnumTestKinds.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

TestRIDoImp::TestRIDoImp(unsigned short const* flat, uint32_t version)
    : TDOMIdImp(flat, version), m_value(static_cast<uint16_t>(GetAWord(reinterpret_cast<uint8_t const*>(flat) + 2))) {}

MgErr TestRIDoImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter*) const {
    *size = 4;
    return mgNoErr;
}

uint32_t TestRIDoImp::GetHashValue() const {
    return CachedHash([this] { return TDOMIdImp::GetHashValue() + m_value; });
}

bool TestRIDoImp::IsSameAs(TDOMIdImp const& other) const {
    auto const* o = dynamic_cast<TestRIDoImp const*>(&other);
    return o && TDOMIdImp::IsSameAs(other) && o->m_value == m_value;
}

TDOMIdImpPtr TestRIDoImp::CloneOrCheckOut() const {
    return TDOMIdImpPtr(new (std::nothrow) TestRIDoImp(GetRIDoKind(), m_value));
}

TDOMIdImpPtr TestRIDoImp::CheckIn() const {
    return InternRIDo(*this, [this] { return CloneOrCheckOut(); });
}

uint8_t* TestRIDoImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    uint8_t* const p = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    if (p)
        SetAWord(p + 2, m_value);
    return p;
}

MgErr TestRIDoImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    TDOMIdImp::FlattenRIDoPartsForSaving(writer);
    writer->WriteU16(m_value);
    return mgNoErr;
}

MgErr TestRIDoImp::ConstructRIDo(TDDataReader* reader) {
    m_value = reader->ReadU16();
    InvalidateHash();
    return reader->GetError();
}

int32_t TestRIDoImp::CompareForSorting(TDOMIdImp const* other) const {
    auto const* o = dynamic_cast<TestRIDoImp const*>(other);
    return o ? static_cast<int32_t>(m_value) - o->m_value : 0;
}

int32_t TestRIDoImp::RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const {
    s_lastFlags = flags;
    auto const* o = dynamic_cast<TestRIDoImp const*>(other);
    return o && o->m_value == m_value ? 0 : kRIDoCmpIncompatible;
}

TDImpPtr TestRefnumImp::NewInstance() const {
    RIDoKind const kind = GetRIDo() ? GetRIDo()->GetRIDoKind() : 0;
    return TDImpPtr(new (std::nothrow) TestRefnumImp(TDOMIdImpPtr(new (std::nothrow) TestRIDoImp(kind)), m_traits));
}

int32_t TestRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t) const {
    return GetRIDo()->RIDoCmp(other->GetRIDo().get());
}

TDImpPtr TestRefnum(RIDoKind kind, uint16_t value, char const* name, TestRefnumTraits traits) {
    TDImpPtr td(new TestRefnumImp(TDOMIdImpPtr(new TestRIDoImp(kind, value)), traits));
    if (name)
        td->SetName(name);
    return td;
}

namespace {

TDOMIdImpPtr TestRIDoFromFlat(unsigned short const* flat, uint8_t const* end, ZBContext*, uint32_t version) {
    if (end - reinterpret_cast<uint8_t const*>(flat) < 4)
        return TDOMIdImpPtr();
    return TDOMIdImpPtr(new (std::nothrow) TestRIDoImp(flat, version));
}

TDOMIdImpPtr TestRIDoForSaved(RIDoKind kind) {
    return TDOMIdImpPtr(new (std::nothrow) TestRIDoImp(kind));
}

TDRefnumKindClass HandleOnlyClass() {
    TDRefnumKindClass cls;
    cls.fromRIDo = [](TDOMIdImpPtr const& rido) { return TDImpPtr(new (std::nothrow) TestRefnumImp(rido)); };
    cls.byRIDoHandle = true;
    return cls;
}

int32_t FakeSetPreviousVersion(int32_t version) {
    int32_t const old = FakeRefnumServices::previousVersion;
    FakeRefnumServices::previousVersion = version;
    return old;
}

int32_t FakeFlatRIDoSize(unsigned char const* flat, int32_t, unsigned char const* end) {
    // The kind word and a length byte's worth of class name.
    int32_t const size = end - flat >= 3 ? 3 + flat[2] : -1;
    return size <= end - flat ? size : -1;
}

MgErr FakeMutateRIDoBefore80(unsigned char** flat, uint32_t* size, ZBContext*) {
    FakeRefnumServices::versionsSeenByMutation.push_back(FakeRefnumServices::previousVersion);
    FakeRefnumServices::blockSeenByMutation.assign(*flat, *flat + *size);
    if (FakeRefnumServices::mutateResult)
        return FakeRefnumServices::mutateResult;
    // A new block holding the converted identity.
    uint8_t* const converted = DSNewPClr(2);
    SetAWord(converted, FakeRefnumServices::convertTo);
    DSDisposePtr(*flat);
    *flat = converted;
    *size = 2;
    return mgNoErr;
}

MgErr FakeCookieToSession(uint32_t, uint32_t* session, int32_t* found) {
    *session = FakeRefnumServices::session;
    *found = 1;
    return mgNoErr;
}

MgErr FakeCopyRefObjName(uint32_t const*, LStrHandle*, int32_t) {
    ++FakeRefnumServices::namesCopied;
    return mgNoErr;
}

}  // namespace

TDOMIdKindClass const kTestRIDoClass{TestRIDoFromFlat, TestRIDoForSaved};
TDRefnumKindClass const kTestUntypedClass = SimpleRefnumKindClass<TDTestUntypedRefnumImp>(true, false);
TDRefnumKindClass const kTestOccurrenceClass = SimpleRefnumKindClass<TDTestOccurrenceRefnumImp>(true, true);
TDRefnumKindClass const kTestTCPClass = SimpleRefnumKindClass<TDTestTCPRefnumImp>(true, true);
TDRefnumKindClass const kTestVOXLFileClass = SimpleRefnumKindClass<TDTestVOXLFileRefnumImp>(false, false);
TDRefnumKindClass const kTestHandleOnlyClass = HandleOnlyClass();

FakeRefnumServices::FakeRefnumServices() : m_saved(GetTDServices()) {
    previousVersion = 0x08208002;
    versionsSeenByMutation.clear();
    blockSeenByMutation.clear();
    convertTo = 4;
    mutateResult = mgNoErr;
    session = 0;
    namesCopied = 0;
    TDServices& s = GetTDServices();
    s.setPreviousVersion = FakeSetPreviousVersion;
    s.flatRIDoSize = FakeFlatRIDoSize;
    s.mutateRIDoBefore80 = FakeMutateRIDoBefore80;
    s.cookieToSession = FakeCookieToSession;
    s.copyRefObjName = FakeCopyRefObjName;
}

FakeRefnumServices::~FakeRefnumServices() {
    GetTDServices() = m_saved;
}
