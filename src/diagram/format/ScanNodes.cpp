/*
 * Runs the Scan From String node and the checked scan behind it. DoStrScanfNode copies the input
 * and tries FastScan; when that declines, it wraps the copy in a stream for ScanWithFormat, which
 * checks the format, walks it through ScanFromStream and turns the status into the node's result.
 * On both routes pos ends as a position in the whole input, from which the remaining string and
 * the offset output are made.
 */
#include "diagram/format/ScanNodes.h"

#include <cstring>
#include <vector>

#include "diagram/format/FormatCheck.h"
#include "diagram/format/ScanEngine.h"
#include "diagram/format/ScanFastPath.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringSupport.h"

namespace {

// Statuses that are reported negated, with the output number in word 0; others go back to the
// caller unchanged.
bool IsNodeScanStatus(MgErr status) {
    return status == mgNoErr || status == kScanMismatch || status == mgArgErr || status == 4 || status == 1059 ||
           status == 1430;
}

}  // namespace

MgErr ScanWithFormat(LStrHandle format, ByteStream& stream, MgErr status, int32_t count, void* const* defaults,
                     FormatValueList* values, DSTM const* map, int32_t fileFlag, bool* scanned) {
    *scanned = false;
    if (count <= 0)
        return -1;
    unsigned char defaultFormat[256];
    unsigned char const* fmt = nullptr;
    int32_t fmtLength = 0;
    int32_t const check = NodeFormat(format, count, values, map, defaultFormat, &fmt, &fmtLength);
    if (check)
        return -check;
    // ScanFromStream writes word 0 only when a scan stops early, so it has to start at 0. A
    // mismatch at output 2 then gives -85 with word 0 at 2.
    if (values)
        values->result = 0;
    ScanInput in;
    in.values = values;
    in.defaults = defaults;
    in.count = count;
    in.map = map;
    ScanFromStream(in, fmt, fmtLength, stream, &status, fileFlag);
    *scanned = true;
    if (IsNodeScanStatus(status))
        return values && values->result ? -status : mgNoErr;
    return status;
}

extern "C" MgErr DoStrScanfNode(int32_t, LStrHandle format, LStrHandle input, LStrHandle* remaining, int32_t offset,
                                int32_t* offsetOut, int32_t count, void* const* defaults, FormatValueList* values,
                                DSTM const* map) {
    int32_t const length = input && *input && (*input)->cnt > 0 ? (*input)->cnt : 0;
    // An output, the remaining string included, may be the input handle
    // itself: the scan reads a copy of the input.
    std::vector<unsigned char> copy(length ? (*input)->str : nullptr, length ? (*input)->str + length : nullptr);
    // The extra byte also gives an empty input a non-null buffer, which FastScan requires.
    copy.push_back(0);
    unsigned char* const bytes = copy.data();
    // An offset past the end is taken as the end.
    int32_t const start = offset < length ? offset : length;
    int32_t const read = offset >= 0 && format && *format && (*format)->cnt > 0
                             ? FastScan((*format)->str, (*format)->cnt, bytes + start, length - start, count, values,
                                        map, gDecimalPt)
                             : -1;
    MgErr result = mgNoErr;
    int32_t pos = start + read;
    if (read < 0) {
        StringByteStream stream(bytes, length);
        // Status -1 for a negative offset makes ScanWithFormat hand out the defaults without
        // scanning.
        MgErr const status = offset < 0 ? -1 : stream.Move(start);
        bool scanned = false;
        result = ScanWithFormat(format, stream, status, count, defaults, values, map, 0, &scanned);
        // The request was refused before any scan, so the remaining string and the offset are left
        // alone.
        if (!scanned)
            return result;
        pos = stream.GetPos();
    }
    if (remaining) {
        // Input x=12 read from offset 2 with %d gives pos 4, so nothing remains.
        int32_t const left = length - pos;
        if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(remaining),
                                                   sizeof(int32_t) + static_cast<uint32_t>(left)))
            return err;
        if (left)
            std::memcpy((**remaining)->str, bytes + pos, static_cast<size_t>(left));
        (**remaining)->cnt = left;
    }
    if (offsetOut)
        *offsetOut = pos;
    return result;
}
