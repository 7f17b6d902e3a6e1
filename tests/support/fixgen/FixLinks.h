// Saved link records of the generated VIs, flattened by the records' own
// writers: a subVI call ('VIVI', by relative path), the call site's
// data-space word ('DSDS') and a call-library node's function ('DSEF').
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FixVI.h"

// The record of a call of the VI file at the relative path, whose
// connector pane is the descriptor.
FixLinkRecord FixSubVIRecord(std::string const& file, TDR const& conPane);
// The record of the callee's data-space words at the offsets of the
// caller's data space.
FixLinkRecord FixCallSiteRecord(std::string const& file, std::vector<int32_t> const& offsets);
// The record of the function of the library that the call-library node's
// name tables at the offsets call.
FixLinkRecord FixExtFuncRecord(std::string const& library, std::string const& function,
                               std::vector<int32_t> const& offsets);
// A call-library node of the description: its name table and library
// record are the data named; the table's first word gets the record's
// offset and the record of the function goes into 'LIds'.
MgErr FixLinkCallLibrary(FixVIDesc* desc, std::string const& table, std::string const& record,
                         std::string const& library, std::string const& function);
// The rooms of a call-library node's name table and library record.
TDR FixNameTableRoom();
TDR FixLibraryRecordRoom();
// A record of a kind whose code no reader is registered for.
FixLinkRecord FixUnknownRecord(uint32_t code);
