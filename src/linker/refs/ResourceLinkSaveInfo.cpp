/*
 * Reads and writes the records of type-library and assembly references, each an offset record
 * followed by data of its own. The ActiveX tail is a fixed block with no content kept; the .NET
 * tail is four strings and a word, from which UnFlatten rebuilds an assembly name object. File
 * names are stored with an extension but the assembly name is built without one, and the two
 * helpers for extensions do that conversion. DNAssemblyFields owns the file name and the name
 * object for records and identities alike.
 */
#include "linker/refs/ResourceLinkSaveInfo.h"

#include <cstring>
#include <string_view>

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/refs/ResourceIdentInfo.h"
#include "manager/text/ZbString.h"

namespace {

bool IsAssemblyExtension(std::string_view ext) {
    auto const same = [ext](char const* known) {
        if (ext.size() != std::strlen(known))
            return false;
        // Setting bit 0x20 lowers ASCII letters, 'D' (0x44) becoming 'd' (0x64), and leaves the
        // dot (0x2E) as it is. The known extensions must therefore be given in lower case.
        for (std::size_t i = 0; i < ext.size(); ++i)
            if (char(ext[i] | 0x20) != known[i])
                return false;
        return true;
    };
    return same(".dll") || same(".exe");
}

// A Pascal string of the stream as a C string (room for 256 bytes).
void ReadCString(ZBDataReader* reader, char* out) {
    // A Pascal string has at most 255 characters after its length byte, so 256 bytes hold it, and
    // also its C form with the terminator.
    unsigned char p[256] = {};
    reader->ReadPStr(p, 1);
    PToCStr(p, out);
}

void WriteCString(ZBDataWriter* writer, char const* text) {
    // A null text is written as an empty string, not left out, since the reader expects every
    // string at its place.
    unsigned char p[256] = {};
    CToPStr(text ? text : "", p);
    writer->WritePStr(p, 1);
}

}  // namespace

bool AssemblyFileNameOf(char const* name, DNText* out) {
    std::string_view const text(name);
    std::size_t const dot = text.rfind('.');
    // Only the part from the last dot counts: "System.Xml" ends in ".Xml", so it becomes
    // "System.Xml.dll", while "Tool.EXE" is kept unchanged.
    bool const keep = dot != std::string_view::npos && IsAssemblyExtension(text.substr(dot));
    return keep ? out->Assign(text) : out->AssignJoined({text, ".dll"});
}

void StripAssemblyFileExtension(char* name) {
    if (!name || !*name)
        return;
    char* const dot = std::strrchr(name, '.');
    if (dot && dot != name && IsAssemblyExtension(dot))
        *dot = '\0';
}

MgErr AXLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = OffsetLinkSaveInfo::Flatten(writer))
        return err;
    uint8_t const block[kActiveXBlockSize] = {};
    writer->WriteBytes(block, kActiveXBlockSize);
    return writer->GetError();
}

MgErr AXLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = OffsetLinkSaveInfo::UnFlatten(reader))
        return err;
    // No destination is given: the 40 bytes are passed over so that the reader stands at the next
    // record.
    reader->ReadBytes(nullptr, kActiveXBlockSize);
    return reader->GetError();
}

LinkRefSaveInfo* AXLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<AXLinkSaveInfo>(err, typeCode, reader);
}

DNLinkSaveInfo::DNLinkSaveInfo(uint32_t typeCode, DNLinkIdentInfo const* info) : OffsetLinkSaveInfo(typeCode) {
    if (!info)
        return;
    SetAssemblyName(info->AssemblyName());
    SetAssemblyFileName(info->AssemblyFileName());
    m_extraWord = info->ExtraWord();
}

DNAssemblyFields::~DNAssemblyFields() {
    delete m_assemblyName;
}

MgErr DNAssemblyFields::SetAssemblyFileName(char const* name) {
    if (!name) {
        m_fileName.Reset();
        return mgNoErr;
    }
    DNText stored;
    // The new text is built in a local first, so a failure leaves the held file name untouched.
    if (!AssemblyFileNameOf(name, &stored))
        return mFullErr;
    m_fileName = std::move(stored);
    return mgNoErr;
}

MgErr DNAssemblyFields::SetAssemblyName(DNAssemblyName const* name) {
    if (!name)
        return mgArgErr;
    // Cloning before replacing keeps the held name when memory is short, and lets the held name
    // itself be passed in.
    DNAssemblyName* const copy = CloneDNAssemblyName(name);
    if (!copy)
        return mFullErr;
    ReplaceAssemblyName(copy);
    return mgNoErr;
}

void DNAssemblyFields::ReplaceAssemblyName(DNAssemblyName* name) {
    delete m_assemblyName;
    m_assemblyName = name;
}

MgErr DNLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = OffsetLinkSaveInfo::Flatten(writer))
        return err;
    // The order of file name, version, culture, token and word is the stream layout; UnFlatten
    // must read in the same order.
    WriteCString(writer, AssemblyFileName());
    DNAssemblyName const* const a = AssemblyName();
    WriteCString(writer, a ? a->GetVersionText() : nullptr);
    WriteCString(writer, a ? a->GetCulture() : nullptr);
    WriteCString(writer, a ? a->GetPublicKeyToken() : nullptr);
    writer->WriteU32(m_extraWord);
    return writer->GetError();
}

// A record cut short gives the stream's error before the name is built from
// what was not there.
MgErr DNLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = OffsetLinkSaveInfo::UnFlatten(reader))
        return err;
    char simpleName[256] = {};
    ReadCString(reader, simpleName);
    // The file name is stored before the extension is stripped from the same buffer. From
    // "System.Xml.dll", the record keeps that name and the assembly name is built from
    // "System.Xml".
    SetAssemblyFileName(simpleName);
    StripAssemblyFileExtension(simpleName);
    char version[256] = {};
    char culture[256] = {};
    char token[256] = {};
    ReadCString(reader, version);
    ReadCString(reader, culture);
    ReadCString(reader, token);
    m_extraWord = reader->ReadU32();
    // The old name is dropped before the error check, so a failed read cannot leave it beside the
    // new file name.
    ReplaceAssemblyName(nullptr);
    if (MgErr const err = reader->GetError())
        return err;
    DNAssemblyName* name = nullptr;
    MgErr const err = CreateDNAssemblyName(simpleName, version, culture, token, &name);
    // On success the record becomes the owner of the created object; on failure it holds no name
    // and the error is returned.
    ReplaceAssemblyName(err ? nullptr : name);
    return err;
}

LinkRefSaveInfo* DNLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<DNLinkSaveInfo>(err, typeCode, reader);
}
