/*
 * Carries the descriptive resources of a VI from its own file into a library archive. Reading
 * detaches the handles into a VIPaletteInfo, which then owns them; writing passes them to the
 * archive one by one and clears each field that was taken. Whatever was not passed on when an
 * error ends the writing is still in the record and goes with it.
 */
#include "panel/load/VIPaletteInfo.h"

#include <utility>

#include "context/app/UnknownContext.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcErrors.h"
#include "panel/load/VITypeResource.h"
#include "typedesc/core/saved/TDSavedTypeList.h"

namespace {

constexpr int32_t kOwnId = 0;
constexpr int32_t kReadOnly = 1;

// The resource detached into *out; a missing one leaves null and is no error.
MgErr DetachInto(RsrcFile_t* file, uint32_t type, UHandle* out) {
    *out = nullptr;
    UHandle h = nullptr;
    MgErr err = RGet(file, type, kOwnId, &h);
    if (err == rNotFound)
        return mgNoErr;
    // Detaching takes the handle away from the file, so that it outlives the RCloseFile in
    // ReadVIPaletteInfoFromFile.
    if (!err)
        err = RDetach(h);
    if (!err)
        *out = h;
    return err;
}

ZBContext* EngineContext() {
    return gUnknownZBContext ? *gUnknownZBContext : nullptr;
}

// Adds the handle under the member id; cleared once the archive has it.
MgErr AddHandle(RsrcFile_t* archive, UHandle* h, uint32_t type, ConstPStr name, int32_t id) {
    if (!*h)
        return mgNoErr;
    // The field is cleared after RAdd succeeds, not before: a refused handle stays with the
    // record, and an accepted one is not disposed by the destructor.
    if (MgErr err = RAdd(*h, archive, type, id, name))
        return err;
    *h = nullptr;
    return mgNoErr;
}

// Writes the descriptor as a type resource with the member's name; the record
// then holds the null descriptor.
MgErr AddType(RsrcFile_t* archive, TDImpPtr* td, uint32_t type, ConstPStr name, int32_t id, uint32_t version) {
    DSHandle block = nullptr;
    MgErr err = FlattenOneType(TDR(*td, 1), version, &block, &kBigEndianizer);
    if (!err)
        err = RAdd(block, archive, type, id, name);
    // Until RAdd succeeds the flattened block belongs to this function, so a failure of either
    // step disposes it here and leaves the descriptor in the record.
    if (err) {
        DSDisposeHandle(block);
        return err;
    }
    *td = nullptr;
    return mgNoErr;
}

}  // namespace

VIPaletteInfo::~VIPaletteInfo() {
    // The descriptors need no line here, as their own destructors run after this one.
    for (UHandle h : {icon, icl8, description, helpPath, helpTag, title})
        DSDisposeHandle(h);
}

bool HasExamplesResource(RsrcFile_t* file, int32_t id) {
    UHandle h = nullptr;
    // The size is checked before the first word is read. The handle is not detached, so it stays
    // with the file.
    return RGet(file, kResTypeHLPX, id, &h) == mgNoErr && h && DSGetHandleSize(h) >= 4 && GetALong(*h) != 0;
}

MgErr ReadVIPaletteInfo(RsrcFile_t* file, VIPaletteInfo* info, uint32_t version) {
    if (!info)
        return mgArgErr;
    if (MgErr err = DetachInto(file, kResTypeICON, &info->icon))
        return err;
    if (MgErr err = DetachInto(file, kResTypeIcl8, &info->icl8))
        return err;
    ZBContext* const context = EngineContext();
    if (MgErr err = ReadTypeResource(&info->conPane, file, kResTypeCONP, kOwnId, context, version))
        return err;
    // The results of these two reads are dropped, so an error in either does not stop the read as
    // one in conPane does.
    ReadTypeResource(&info->conPane2, file, kResTypeCPC2, kOwnId, context, version);
    ReadTypeResource(&info->panel2, file, kResTypeCPD2, kOwnId, context, version);
    if (MgErr err = DetachInto(file, kResTypeSTRG, &info->description))
        return err;
    if (MgErr err = DetachInto(file, kResTypeHLPP, &info->helpPath))
        return err;
    // Without a help tag the rest is not read.
    if (DetachInto(file, kResTypeHLPT, &info->helpTag))
        return mgNoErr;
    info->hasExamples = HasExamplesResource(file, kOwnId);
    // The title's error is dropped as well; the field is then null.
    DetachInto(file, kResTypeTITL, &info->title);
    return mgNoErr;
}

MgErr ReadVIPaletteInfoFromFile(Path_t** path, VIPaletteInfo* info, uint32_t version) {
    RsrcFile_t* file = nullptr;
    if (MgErr err = ROpenFile(path, kReadOnly, &file, nullptr, nullptr))
        return err;
    MgErr const err = ReadVIPaletteInfo(file, info, version);
    // Closed after a failed read too; fields filled before the error stay in the record.
    RCloseFile(file);
    return err;
}

MgErr WriteVIPaletteInfo(RsrcFile_t* archive, VIPaletteInfo* info, ConstPStr name, int32_t id, uint32_t version) {
    if (!info)
        return mgArgErr;
    std::pair<UHandle*, uint32_t> const icons[] = {{&info->icon, kResTypeICON}, {&info->icl8, kResTypeIcl8}};
    std::pair<UHandle*, uint32_t> const texts[] = {{&info->description, kResTypeSTRG},
                                                   {&info->helpPath, kResTypeHLPP},
                                                   {&info->helpTag, kResTypeHLPT},
                                                   {&info->title, kResTypeTITL}};
    for (auto [h, type] : icons)
        if (MgErr err = AddHandle(archive, h, type, name, id))
            return err;
    // There is no test for null here, unlike for the two types below, since conPane is written in
    // any case.
    if (MgErr err = AddType(archive, &info->conPane, kResTypeCONP, name, id, version))
        return err;
    for (auto [td, type] : {std::pair{&info->conPane2, kResTypeCPC2}, std::pair{&info->panel2, kResTypeCPD2}})
        if (*td)
            if (MgErr err = AddType(archive, td, type, name, id, version))
                return err;
    // An error midway takes nothing back: if helpTag is refused, the icons, types, description and
    // helpPath the record held are already in the archive.
    for (auto [h, type] : texts)
        if (MgErr err = AddHandle(archive, h, type, name, id))
            return err;
    return mgNoErr;
}
