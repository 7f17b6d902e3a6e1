/*
 * Writes and reads the linkage name and GUID that follow a base record; the two functions must
 * keep the same field order and widths. A name "add" takes 4 + 3 + 36 = 43 bytes.
 */
#include "linker/refs/VIToVISigSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/SaveInfoFields.h"
#include "platform/VRQText.h"

MgErr FlattenVISignature(ZBDataWriter* writer, std::string const& linkageName, _TDGUID const& guid) {
    writer->WriteI32(int32_t(linkageName.size()));
    if (!linkageName.empty())
        writer->WriteBytes(linkageName.data(), uint32_t(linkageName.size()));
    uint8_t bytes[16];
    MakeFlatGUID(bytes, guid);
    // The GUID goes through its flat 16-byte form on the way to text and back.
    ql::vrq::NarrowString const text(ql::vrq::GuidToText(bytes));
    if (text.size() != ql::vrq::kGuidTextLength)
        return mgArgErr;
    writer->WriteBytes(text.c_str(), uint32_t(text.size()));
    return writer->GetError();
}

MgErr UnFlattenVISignature(ZBDataReader* reader, std::string* linkageName, _TDGUID* guid) {
    int32_t const count = reader->ReadI32();
    // The count comes from the file, so it is checked before it sizes the string.
    if (!SavedCountFits(reader, count, 1))
        return reader->GetError();
    linkageName->assign(size_t(count), '\0');
    if (count)
        reader->ReadBytes(linkageName->data(), uint32_t(count));
    char text[ql::vrq::kGuidTextLength] = {};
    reader->ReadBytes(text, uint32_t(sizeof text));
    // On a failed read the name may already have been replaced, while the GUID is still untouched.
    if (MgErr const err = reader->GetError())
        return err;
    std::u16string const wide = ql::vrq::WidenUtf8(text, sizeof text);
    // Zeroed first, so that text which does not parse leaves the zero GUID.
    uint8_t bytes[16] = {};
    ql::vrq::GuidFromText(wide.data(), wide.size(), bytes);
    ReadFlatGUID(bytes, guid);
    return mgNoErr;
}

LinkRefSaveInfo* BaseToVISaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<BaseToVISaveInfo>(err, typeCode, reader);
}

LinkRefSaveInfo* VIToVISigSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<VIToVISigSaveInfo>(err, typeCode, reader);
}
