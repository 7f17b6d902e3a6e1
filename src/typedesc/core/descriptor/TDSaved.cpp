// The frame of a descriptor's record in the saved form: its size, the
// typedef prefix, the type word, the kind's parts and the name.
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDHandles.h"

static const char _rcsid_[] = "";

namespace {

// The bits below are or'ed into the saved type word above the type code, which keeps the low byte.
constexpr char kModule[] = "typedesc/TD";
constexpr int32_t kNarrowLimit = 0x7FFF;
constexpr uint16_t kSavedName = 0x4000;
constexpr uint16_t kSavedEphemeral = 0x0200;
constexpr uint16_t kSavedFlag8 = 0x8000;
constexpr uint16_t kSavedBooleanMarker = 0x0100;

}  // namespace

// On entry *size must hold just the bytes of this descriptor's own parts, because the width test
// below looks at the whole sum. A descriptor the writer already knows leaves *size untouched and
// reports its index; a new one reports a negative index.
MgErr TDImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    int32_t const known = writer->FindTDIndex(this);
    if (index)
        *index = known;
    if (known >= 0)
        return mgNoErr;
    // Two bytes for the size word and two for the type word.
    int32_t common = 4;
    if (m_name)
        m_name->GetFlatSizeForSaving(&common, writer, nullptr);
    if (m_typedef)
        m_typedef->GetFlatSizeForSaving(&common, writer, nullptr);
    *size += common;
    // Wide size words, the typedef's inner one too.
    if (*size > kNarrowLimit)
        *size += m_typedef ? 4 : 2;
    return mgNoErr;
}

// Measures the record in a local that starts at the parts, so that bytes already in *size cannot
// push a small record over the narrow limit. The qualified call runs the base version even when
// the object's kind overrides it.
MgErr TDImp::AddSavedRecordSize(int32_t parts, int32_t* size, TDDataWriter* writer, int32_t* index) const {
    int32_t record = parts;
    int32_t known = -1;
    MgErr const err = TDImp::GetFlatSizeForSaving(&record, writer, &known);
    if (index)
        *index = known;
    if (!err && known < 0)
        *size += record;
    return err;
}

// Measures before writing, since the size stands first in the record. For a known descriptor
// nothing is written and the caller gets its index; registering a new one is left to the caller.
MgErr TDImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    OutputBuf* const buffer = writer->GetBuffer();
    uint32_t const start = buffer ? buffer->GetBytesWritten() : 0;
    int32_t found = -1;
    int32_t size = 0;
    if (MgErr err = GetFlatSizeForSaving(&size, writer, &found))
        return err;
    if (index)
        *index = found;
    if (found >= 0)
        return mgNoErr;
    // The inner size of a typedef takes the width of the record's size, so
    // that the size counted is the size written.
    bool const wide = size > kNarrowLimit;
    // Widening only adds to a size already over the limit, so this test agrees with the one made
    // while counting: 32764 bytes of parts and 4 of frame make 32768, counted as 32770 without a
    // typedef.
    writer->WriteTDIndex(size, wide);
    if (m_typedef) {
        writer->WriteI16(kTypedefWrapperCode);
        m_typedef->FlattenTDPartsForSaving(writer);
        writer->WriteTDIndex(size - static_cast<int32_t>(m_typedef->GetFlatTDSize(0)), wide);
    }
    // A named descriptor of code 0x03 with no other mark gives 0x4003.
    uint16_t word = static_cast<uint16_t>(GetTypeCode() & 0xFF);
    if (m_name)
        word |= kSavedName;
    if ((m_flags & kTDEphemeral) && !IsFunction())
        word |= kSavedEphemeral;
    if (m_flags & kTDFlag8)
        word |= kSavedFlag8;
    if (IsBool() && (m_flags & kTDKindFlag2))
        word |= kSavedBooleanMarker;
    writer->WriteU16(word);
    MgErr const err = FlattenTDPartsForSaving(writer);
    if (m_name)
        m_name->FlattenTDPartsForSaving(writer);
    // Checked only when there is a buffer to count in and the writer has not failed; a mismatch is
    // reported but does not change the result.
    if (buffer && !writer->GetError() && buffer->GetBytesWritten() - start != static_cast<uint32_t>(size))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "We calculated the wrong size.";
    return err;
}

// Returns 1 when an index was written and 0 when the descriptor is unknown and nothing was
// written, so the caller can tell which.
int32_t TDImp::FlattenIndexForSaving(TDDataWriter* writer) const {
    int32_t const index = writer->FindTDIndex(this);
    if (index < 0)
        return 0;
    writer->WriteTDIndex(index);
    return 1;
}

// The descriptor is registered only after its record was written without error.
MgErr TDR::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    if (!m_imp)
        return bogusError;
    int32_t found = -1;
    MgErr err = m_imp->FlattenTDForSaving(writer, &found);
    if (!err && found < 0)
        err = writer->RegisterTD(m_imp, &found);
    if (index)
        *index = found;
    return err;
}

// Registers new descriptors as the writing pass does, so a type met again adds no second record to
// the size.
MgErr TDR::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    if (!m_imp)
        return bogusError;
    int32_t found = -1;
    int32_t own = 0;
    MgErr err = m_imp->GetFlatSizeForSaving(&own, writer, &found);
    if (err)
        return err;
    *size += own;
    return found < 0 ? writer->RegisterTD(m_imp) : mgNoErr;
}
