#include "FixLinks.h"

#include <algorithm>
#include <memory>

#include "FixVI.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "typedesc/container/TDFunctionHandles.h"

namespace {

// The record's name is the file's name, its path the file relative to the
// caller's file as the engine saves it: up from the caller, then the file.
MgErr Name(LinkRefSaveInfo& record, std::string const& file) {
    size_t const n = file.size() < 255 ? file.size() : 255;
    unsigned char name[256] = {uint8_t(n)};
    for (size_t i = 0; i < n; ++i)
        name[1 + i] = uint8_t(file[i]);
    if (MgErr const err = record.m_name.Insert(name, -1))
        return err;
    std::string const caller = "/c/caller.vi";
    std::string const callee = "/c/" + file;
    Path_t** from = nullptr;
    Path_t** to = nullptr;
    MgErr err = FTextToPath(caller.c_str(), int32_t(caller.size()), &from);
    if (!err)
        err = FTextToPath(callee.c_str(), int32_t(callee.size()), &to);
    if (!err) {
        record.m_path = FEmptyPath(nullptr);
        err = record.m_path ? FRelPath(from, to, record.m_path) : MgErr{mFullErr};
    }
    FDestroyPath(&from);
    FDestroyPath(&to);
    return err;
}

}  // namespace

FixLinkRecord FixSubVIRecord(std::string const& file, TDR const& conPane) {
    return [file, conPane](ZBDataWriter& writer) {
        TypedLinkSaveInfo record(FixCode("VIVI"));
        if (MgErr const err = Name(record, file))
            return err;
        record.m_descriptor = conPane;
        MgErr const err = record.Flatten(&writer);
        return err ? err : writer.GetError();
    };
}

FixLinkRecord FixCallSiteRecord(std::string const& file, std::vector<int32_t> const& offsets) {
    return [file, offsets](ZBDataWriter& writer) {
        OffsetLinkSaveInfo record(FixCode("DSDS"));
        if (MgErr const err = Name(record, file))
            return err;
        for (int32_t offset : offsets)
            if (record.m_offsets.Insert(offset, record.m_offsets.Size()))
                return MgErr{mFullErr};
        MgErr const err = record.Flatten(&writer);
        return err ? err : writer.GetError();
    };
}

FixLinkRecord FixExtFuncRecord(std::string const& library, std::string const& function,
                               std::vector<int32_t> const& offsets) {
    return [library, function, offsets](ZBDataWriter& writer) {
        ExtFuncLinkSaveInfo record(FixCode("DSEF"));
        if (MgErr const err = Name(record, library))
            return err;
        for (int32_t offset : offsets)
            if (record.m_offsets.Insert(offset, record.m_offsets.Size()))
                return MgErr{mFullErr};
        size_t const n = function.size() < 255 ? function.size() : 255;
        record.m_funcName[0] = uint8_t(n);
        for (size_t i = 0; i < n; ++i)
            record.m_funcName[1 + i] = uint8_t(function[i]);
        MgErr const err = record.Flatten(&writer);
        return err ? err : writer.GetError();
    };
}

MgErr FixLinkCallLibrary(FixVIDesc* desc, std::string const& table, std::string const& record,
                         std::string const& library, std::string const& function) {
    std::unique_ptr<DSTM> map;
    FixLayout layout;
    if (MgErr const err = FixTypeMap(*desc, &map, &layout))
        return err;
    auto const named = std::find_if(desc->data.begin(), desc->data.end(),
                                    [&](FixDatum const& d) { return d.name == table; });
    if (named == desc->data.end() || layout.Offset(record) < 0)
        return mgArgErr;
    named->initial = layout.Offset(record);
    named->initialAt = 0;
    desc->dsLinks.push_back(FixExtFuncRecord(library, function, {layout.Offset(table)}));
    return mgNoErr;
}

TDR FixNameTableRoom() {
    return FixAlignedRoom(uint32_t(sizeof(DynLibNameTable)), uint16_t(alignof(DynLibNameTable)));
}

TDR FixLibraryRecordRoom() {
    return FixAlignedRoom(uint32_t(sizeof(DynLibRecord)), uint16_t(alignof(DynLibRecord)));
}

FixLinkRecord FixUnknownRecord(uint32_t code) {
    return [code](ZBDataWriter& writer) {
        writer.Write4Char(int32_t(code));
        writer.WriteI32(0);
        return writer.GetError();
    };
}
