// The flat form of a Pascal-string list through the typed binary reader and writer.
#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/text/StringCPStr.h"

MgErr CPStrList::Flatten(BinDataWriter* writer) const {
    writer->WriteI32(Count());
    if (m_handle)
        for (CPStrCursor c(*m_handle, HandleSize()); !c.AtEnd(); c.Next())
            writer->WritePStr(c.Member(), 1);
    return writer->GetError();
}

MgErr CPStrList::UnFlatten(BinDataReader* reader) {
    Clear();
    int32_t const count = reader->ReadI32();
    Appender appender(*this);
    unsigned char buffer[256];
    for (int32_t i = 0; i < count; ++i) {
        reader->ReadPStr(buffer, 1);
        if (MgErr const err = reader->GetError())
            return err;
        if (MgErr const err = appender.Append(buffer))
            return err;
    }
    return reader->GetError();
}
