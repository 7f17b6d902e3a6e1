#include "linker/records/LibVersion.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"

MgErr LibVersion::Flatten(ZBDataWriter* writer) const {
    for (uint16_t word : {major, minor, fix, build})
        writer->WriteU16(word);
    return writer->GetError();
}

MgErr LibVersion::UnFlatten(ZBDataReader* reader) {
    LibVersion read;
    for (uint16_t* word : {&read.major, &read.minor, &read.fix, &read.build})
        *word = reader->ReadU16();
    if (MgErr const err = reader->GetError())
        return err;
    *this = read;
    return mgNoErr;
}
