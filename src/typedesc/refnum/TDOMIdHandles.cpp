/*
 * Builds identity handles from flat bytes or from other handles, and passes flat writing and
 * comparison on to the identity held. A read-only handle built here from flat bytes or from a
 * writable handle ends up with what CheckIn returns, while a writable one copied from another
 * handle goes through CloneOrCheckOut. Old data is converted on the read-only path before parsing;
 * the writable path parses the bytes as they come.
 */
#include "typedesc/refnum/TDOMIdHandles.h"

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdOldForms.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDOMId";

unsigned short const* FlatWords(uint8_t const* flat) {
    return reinterpret_cast<unsigned short const*>(flat);
}

}  // namespace

uint8_t* TDROMId::NewFlatTD(uint32_t version) const {
    return m_imp ? m_imp->MakeFlatTD(nullptr, 1, version) : nullptr;
}

uint8_t* TDROMId::MakeFlatTD(uint8_t* buffer, uint32_t version) const {
    if (!m_imp)
        return buffer;
    if (!buffer)
        return nullptr;
    int32_t const size = m_imp->GetFlatTDSize(version);
    // Gives the caller's buffer the zeroed start that the allocating path gets from DSNewPClr, so
    // bytes a class leaves unwritten are 0 either way.
    if (size > 0)
        ClearMem(buffer, static_cast<uint32_t>(size));
    return m_imp->MakeFlatTD(buffer, 0, version);
}

int32_t TDROMId::RIDoCmp(TDROMId const& other, int32_t flags) const {
    return m_imp ? m_imp->RIDoCmp(other.m_imp.get(), flags) : kRIDoCmpNoRIDo;
}

TDROMIdConst::TDROMIdConst(uint8_t const* flat, uint8_t const* end, ZBContext* context, uint32_t version) {
    TDOMIdImpPtr built;
    if (IsOldRIDoVersion(version)) {
        TDConvertedRIDo const converted(flat, end, context, version);
        if (!converted)
            return;
        // The bytes now have the form of kRIDoFormVersion, so they are parsed as that version and
        // not as the data's own. The block belongs to converted, which must live until this call
        // returns.
        built = NewRIDoFromFlat(FlatWords(converted.Flat()), converted.End(), context, kRIDoFormVersion);
    } else {
        built = NewRIDoFromFlat(FlatWords(flat), end, context, version);
    }
    if (built)
        m_imp = built->CheckIn();
}

TDROMIdConst::TDROMIdConst(TDWOMId const& w) {
    if (w.IsNull()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "bad";
        return;
    }
    m_imp = w.GetTDOMIdImpPtr()->CheckIn();
}

TDWOMId::TDWOMId(uint8_t const* flat, uint8_t const* end, ZBContext* context, uint32_t version)
    : TDROMId(NewRIDoFromFlat(FlatWords(flat), end, context, version)) {}

TDWOMId::TDWOMId(TDROMId const& r) : TDROMId(r.HasRIDo() ? r.GetTDOMIdImpPtr()->CloneOrCheckOut() : TDOMIdImpPtr()) {}
