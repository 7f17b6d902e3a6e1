/*
 * Supplies the managers whose classes are plain OMClass objects by default, told apart by the kind
 * of their ids. AddClass and the event registration start-up both fill a new class with SetInfo
 * and hand it to AddClassObject, which refuses an id of another kind.
 */
#include "objmgr/core/OMFixedClassMgrs.h"

#include <atomic>
#include <cstring>
#include <new>

#include "typedesc/core/descriptor/TDServices.h"

namespace {

constexpr int32_t kEventRegTypeEntry = 349;

std::atomic<bool> s_eventRegInitDone{false};

}  // namespace

OMClass* OMKindClassMgr::NewClass() const {
    return new (std::nothrow) OMClass;
}

MgErr OMKindClassMgr::AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                               unsigned char const* c) {
    // An id that already has a class gives 0 and keeps its old names.
    if (RIDoExists(id, nullptr))
        return mgNoErr;
    OMRefHolder<OMClass> const cls(NewClass());
    if (!cls)
        return mFullErr;
    auto text = [](unsigned char const* s) { return reinterpret_cast<char const*>(s); };
    // A missing name falls back to the one before it: a alone fills all three, while a and b
    // without c make b the third.
    MgErr err = cls->SetInfo(id, text(a), text(b ? b : a), text(c ? c : b ? b : a));
    return err ? err : AddClassObject(cls.get());
}

MgErr OMEventRegClassMgr::Init() {
    // The flag is shared by the whole process, so one Init does the work until
    // OMForgetEventRegClass clears it.
    if (s_eventRegInitDone.exchange(true))
        return mgNoErr;
    MgErr err = SetName(11);
    // Without the built-in table the id is null and the class is refused.
    auto builtIn = GetTDServices().builtInTD;
    TDROMId const id = builtIn ? OMIdOfType(builtIn(kEventRegTypeEntry)) : TDROMId();
    OMRefHolder<OMClass> const cls(NewClass());
    if (!cls)
        return err ? err : mFullErr;
    MgErr e = cls->SetInfo(id, "EventRegister", "EventReg", "EventReg");
    if (!e)
        e = AddClassObject(cls.get());
    // A naming error does not stop the class from being added, but it is the one reported.
    return err ? err : e;
}

void OMForgetEventRegClass() {
    s_eventRegInitDone.store(false);
}

void OMSimpleClassMgr::SetSimple(short kind, char const* name) {
    SetKind(kind);
    CToPStr(name, m_name);
}

OMClass* OMUserEventClassMgr::RIDoExists(TDROMId const& id, ZBContext*) {
    // One class serves every id of the kind, whatever its value.
    return EqualsKind(static_cast<short>(id.GetRIDoKind())) ? ClassAt(0) : nullptr;
}
