/*
 * Gives kind-8 ids their classes. Init turns the records of the object class table into classes,
 * and CreateCacheForId adds classes for strict VI and strict control ids when they are asked for.
 * The ids kept per record in m_ids tie the two together, since a VI type class finds its parent
 * there through TableIndexOf and TableId; Init therefore runs first in CreateCacheForId. The
 * table, its queries and the resource texts come through ObjMgrServices, whose entries may be
 * null.
 */
#include "objmgr/core/OMZBObjClassMgr.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "manager/format/PrintfEntry.h"
#include "manager/format/ZBExcept.h"
#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/core/ObjMgrServices.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDZBObjRIDo.h"

namespace {

constexpr int32_t kManagerNameItem = 1;
constexpr int32_t kTypeIndexWord = 0;
constexpr int32_t kParentWord = 7;
constexpr uint16_t kFlagBit1ClassId = 123;
constexpr uint16_t kVisibleStrictControlClass = 71;
constexpr int32_t kStrictSuffixList = 19100;
constexpr int32_t kVITypeNameFormat = 15004;

std::atomic<int32_t> s_viTypeCounter{0};

uint16_t ClassIdOf(TDROMId const& id) {
    return TDRZBObjRIDo(id.GetTDOMIdImpPtr()).GetClassId();
}

// Gives -1 while no table query is installed. Callers test for a negative value or let TableId
// turn it into a null id.
int32_t TableIndexOf(uint16_t classId) {
    auto const index = GetObjMgrServices().classIdToObjTableIdx;
    return index ? index(classId) : -1;
}

RsrcFile_t* AppResFile() {
    auto const file = GetObjMgrServices().appResFile;
    return file ? file() : nullptr;
}

// Reads a Pascal string: p[0] is the length and the text starts at p + 1, so a 3 followed by "abc"
// gives "abc". Null gives an empty string.
std::string TextOf(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

}  // namespace

bool OMZBClass::IsClassAvailable() const {
    auto const hidden = GetObjMgrServices().zbObjClassHidden;
    return !(hidden && hidden(GetId()));
}

bool OMZBClass::IsClassVisible() const {
    if (!IsClassAvailable())
        return false;
    if (!GetId().IsZBObjStrictControlRIDo())
        return true;
    return ClassIdOf(GetId()) == kVisibleStrictControlClass;
}

int32_t OMZBExternalClass::AddUse() {
    return m_uses.fetch_add(1) + 1;
}

// From a count of 2 a call returns 1 and does nothing more; the next returns 0 and takes the class
// down. An external child that reaches 0 here goes through the same steps before its parent leaves
// the manager. Without a kind-8 manager only the count changes.
int32_t OMZBExternalClass::ReleaseUse() {
    int32_t const left = m_uses.fetch_sub(1) - 1;
    OMClassMgr* const mgr = left == 0 ? OMGetMgrByKind(8) : nullptr;
    if (!mgr)
        return left;
    // Keeps this object alive to the end of the method, even if RemoveClass drops the manager's
    // reference.
    OMRefHolder<OMClass> const self = OMRefHolder<OMClass>::Shared(this);
    OMRefList<OMClass*> children;
    mgr->GetChildren(this, &children);
    for (int32_t i = children.Count() - 1; i >= 0; --i) {
        // Held before its list entry is deleted, so the child outlives its own release. Walking
        // down from the end keeps the remaining indexes valid after Delete.
        OMRefHolder<OMClass> const child = OMRefHolder<OMClass>::Shared(children.Get(i));
        children.Delete(i);
        if (auto* external = dynamic_cast<OMZBExternalClass*>(child.get()))
            external->ReleaseUse();
    }
    mgr->RemoveClass(GetId());
    return left;
}

OMZBObjClassMgr::~OMZBObjClassMgr() = default;

TDROMId OMZBObjClassMgr::TableId(int32_t record) const {
    return record >= 0 && static_cast<size_t>(record) < m_ids.size() ? m_ids[static_cast<size_t>(record)]
                                                                     : TDROMId();
}

MgErr OMZBObjClassMgr::InitRecord(int32_t record) {
    ObjMgrServices const& s = GetObjMgrServices();
    auto const builtIn = GetTDServices().builtInTD;
    TDROMId const id = builtIn ? OMIdOfType(builtIn(s.zbObjWord(record, kTypeIndexWord))) : TDROMId();
    if (!id.HasRIDo())
        return mgArgErr;
    // Stored before the class is made, so TableId knows the record's id even if a later step
    // fails.
    m_ids[static_cast<size_t>(record)] = id;
    try {
        OMRefHolder<OMClass> const cls(new OMZBClass);
        std::string const name = "ZBObj" + std::to_string(record);
        MgErr err = cls->SetInfo(id, name.c_str(), name.c_str(), name.c_str());
        if (!err && ClassIdOf(id) == kFlagBit1ClassId)
            cls->SetFlags(cls->GetFlags() | OMClass::kFlagBit1);
        if (!err)
            err = AddClassObject(cls.get());
        // Records are built in rising order, so a parent has to come before its children: record 5
        // with parent 2 finds m_ids[2] filled, while an id of a later record is still null at this
        // point.
        int32_t const parent = s.zbObjWord(record, kParentWord);
        if (!err && parent != -1)
            err = AddParentById(id, TableId(parent), 0);
        return err;
    } catch (...) {
        return ConvertCurrentException().err();
    }
}

MgErr OMZBObjClassMgr::Init() {
    std::lock_guard once(CreationLock());
    if (m_initDone)
        return mgNoErr;
    // Set before the work, so a failed build is not repeated: later calls return 0 whatever the
    // first one returned.
    m_initDone = true;
    SetName(kManagerNameItem);
    ObjMgrServices const& s = GetObjMgrServices();
    int32_t const count = s.numZBObjs && s.zbObjWord ? s.numZBObjs() : 0;
    try {
        m_ids.assign(static_cast<size_t>(count > 0 ? count : 0), TDROMId());
    } catch (...) {
        return mFullErr;
    }
    MgErr result = mgNoErr;
    MgErr r = mgNoErr;
    // A failed record does not stop the others, and the first error is kept: results 0, 1, 2 leave
    // 1 in result and 2 in r, and 1 is returned.
    for (int32_t i = 0; i < count; ++i) {
        if (!result)
            result = r;
        r = InitRecord(i);
    }
    return result ? result : r;
}

// An id that already has a class counts as success, and the texts passed are ignored. A new id
// needs a table record for its class id, so without a table the result is mgArgErr.
MgErr OMZBObjClassMgr::AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                                unsigned char const* c) {
    if (RIDoExists(id, nullptr))
        return mgNoErr;
    if (!c)
        c = b;
    if (TableIndexOf(ClassIdOf(id)) < 0)
        return mgArgErr;
    bool const external = TDRZBObjRIDo(id.GetTDOMIdImpPtr()).HasClassName();
    OMRefHolder<OMClass> const cls(external ? static_cast<OMClass*>(new (std::nothrow) OMZBExternalClass)
                                            : new (std::nothrow) OMZBClass);
    if (!cls)
        return mFullErr;
    auto text = [](unsigned char const* s) { return reinterpret_cast<char const*>(s); };
    MgErr const err = cls->SetInfo(id, text(a), text(b), text(c));
    return err ? err : AddClassObject(cls.get());
}

OMLinkerMgr* OMZBObjClassMgr::CreateLinkerMgr() {
    return new OMZBObjLinkerMgr;
}

MgErr OMZBObjClassMgr::CreateCacheForId(TDROMId const& id) {
    if (MgErr err = Init())
        return err;
    if (RIDoExists(id, nullptr))
        return mgNoErr;
    if (id.IsZBObjStrictVIOMId()) {
        unsigned char name[256] = {};
        GetUniqueVITypeName(name);
        std::string const text = TextOf(name);
        MgErr const err = AddClass(id, U(text.c_str()), U(text.c_str()), U(text.c_str()));
        // The parent is the table class with the same class id. The index is not negative here, as
        // AddClass refuses an id without a record.
        return err ? err : AddParentById(id, TableId(TableIndexOf(ClassIdOf(id))), 0);
    }
    if (id.IsZBObjStrictControlRIDo())
        return BuildStrictControlClass(id);
    // Other ids get no class here, yet the result is 0, so success does not prove that a class
    // exists.
    return mgNoErr;
}

// Derives the class from that of the plain reference: an id with the same class id, an empty type
// and, if there is one, the same class-name path. That base class must be obtainable, else
// mgArgErr.
MgErr OMZBObjClassMgr::BuildStrictControlClass(TDROMId const& id) {
    TDWZBObjRIDo const writable(ClassIdOf(id), TDR());
    if (!writable.HasRIDo())
        return mFullErr;
    if (TDRZBObjRIDo(id.GetTDOMIdImpPtr()).HasClassName())
        if (MgErr err = writable.SetClassName(id))
            return err;
    TDROMIdConst const base(writable);
    OMClass* const baseClass = OMGetClass(base, nullptr, nullptr);
    if (!baseClass)
        return mgArgErr;
    unsigned char suffix[256] = {};
    if (RsrcFile_t* const file = AppResFile())
        if (RGetIndString(file, suffix, kStrictSuffixList, 1) != mgNoErr)
            suffix[0] = 0;
    // The name is copied inside the callback, so nothing points into the class afterwards. An
    // unreadable suffix adds nothing.
    std::string const third = WithClassesShared([&] { return TextOf(baseClass->GetName()); }) + TextOf(suffix);
    MgErr const err = OMAddClass(id, U(""), U(""), U(third.c_str()));
    return err ? err : OMAddParent(id, base, 0);
}

void GetUniqueVITypeName(unsigned char* buffer) {
    if (!buffer)
        return;
    unsigned char format[256] = {};
    RsrcFile_t* const file = AppResFile();
    // A missing file, a failed read or an empty text all lead to the default, whose first byte
    // 0x14 is the length of the 20 characters after it.
    if (!file || RGetStringFromRef(file, kVITypeNameFormat, format) != mgNoErr || format[0] == 0) {
        static unsigned char const kDefault[] = "\x14" "VI Interface Type %d";
        std::memcpy(format, kDefault, sizeof kDefault);
    }
    // fetch_add returns the old value, so the default format gives "VI Interface Type 0" first,
    // then 1. Being atomic, it keeps two threads from drawing the same number.
    PPrintfp(buffer, format, s_viTypeCounter.fetch_add(1));
}
