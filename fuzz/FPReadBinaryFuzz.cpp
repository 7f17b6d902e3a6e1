// Feeds arbitrary file contents to the binary read primitive. The first byte
// picks the element type (low three bits), the byte order (bits 3 and 4),
// the 4.x format (bit 5), a count (bit 6) and whether the count is -1 or the
// second byte (bit 7); the rest is the file. A read never takes more than
// the file holds: the count that comes back is at most the one asked for.
// The same file is then read as text, the second byte choosing the counts,
// the position and the conversion: as bytes, as lines into an array of
// strings, whole and up to the end of a line, and one line at most so long
// (a byte more for a CR LF at the limit).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ZBDataReaderFuzzSupport.h"
#include "data/core/DefaultData.h"
#include "execsupp/fileio/FileRead.h"
#include "execsupp/fileio/FileRefNums.h"
#include "manager/path/PathText.h"
#include "platform/PlatformFiles.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

struct ReadType {
    TDR elt;
    TDR out;  // the array read with a count
    int32_t dims;
};

std::vector<ReadType> const& ReadTypes() {
    static std::vector<ReadType> const types = [] {
        TDR const inner = FuzzClusterOf({TDRInt32(), TDRString(), FuzzArrayOf({-1}, TDRFloat64())});
        std::vector<TDR> const elts = {TDRInt32(),  TDRString(), FuzzArrayOf({-1}, TDRString()),
                                       TDRInt16(),  inner,       TDRBoolean(),
                                       TDRFloat64(), FuzzClusterOf({TDRBoolean(), TDRInt16()})};
        std::vector<ReadType> out;
        for (size_t i = 0; i < elts.size(); ++i) {
            int32_t const dims = i == 3 ? 2 : 1;
            // An array element reads as one datum only: the count goes with a scalar.
            TDR const elt = i == 2 ? TDRString() : elts[i];
            out.push_back({elts[i], FuzzArrayOf(std::vector<int32_t>(dims, -1), elt), dims});
        }
        return out;
    }();
    return types;
}

// Every way of reading the file as text, from its start.
void ReadText(uint32_t refnum, File fd, uint8_t b) {
    static TDR const lines = FuzzArrayOf({-1}, TDRString());
    DSTM map;
    map.AppendEntry(DSTMEntry(lines, 0));
    int32_t const convert = (b & 0x20) ? 1 : 0;
    for (int32_t way = 0; way < 4; ++way) {
        bool const line = way & 1;
        FPTextPosition position{0, way < 2 ? 0 : b % 3, way < 2 ? 0 : static_cast<int64_t>(b % 7)};
        int32_t count = line ? b % 5 + 1 : b % 32;
        int32_t* const counted = way < 2 ? &count : nullptr;
        if (line && way < 2) {
            std::vector<uint64_t> datum((static_cast<size_t>(lines.DataSizeCore(0)) + 7) / 8 + 1);
            if (InflateDefDataTDR(lines, datum.data()) != mgNoErr)
                continue;
            FPReadText(refnum, 0, &position, counted, 1, convert, datum.data(), &map, 0, 0, nullptr, 0, nullptr);
            DeflateDataTDR(lines, datum.data());
            continue;
        }
        LStrHandle text = nullptr;
        MgErr const err = FPReadText(refnum, 0, &position, counted, line ? 1 : 0, convert, &text, &map, 0, 0,
                                     nullptr, 0, nullptr);
        if (err == mgNoErr && way == 0 && !convert)
            Check(text && (*text)->cnt == count);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    LStrHandle text = nullptr;
    FPTextPosition start{0, 0, 0};
    int32_t none = 0;
    FPReadText(refnum, 0, &start, &none, 0, 0, &text, &map, 0, 0, nullptr, 0, nullptr);
    // No limit for 0; a CR LF that meets the limit stays whole.
    if (FPReadLine(fd, b, &text) == mgNoErr)
        Check(text && (b == 0 || (*text)->cnt <= b + 1));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    int32_t bad = -2;
    Check(FPReadText(refnum, 0, nullptr, &bad, 0, 0, nullptr, &map, 0, 0, nullptr, 0, nullptr) == mgArgErr);
}

std::filesystem::path gRoot;
Path_t** gPath = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (int const failed = StartDataReaderTarget())
        return failed;
    std::random_device random;
    gRoot = std::filesystem::temp_directory_path() / ("zb-fpread-fuzz-" + std::to_string(random()));
    std::filesystem::create_directories(gRoot / "c");
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gRoot, ec);
    });
    PlatformSetHostRoot(gRoot.c_str());
    char const text[] = "/c/fuzz.bin";
    FTextToPath(text, sizeof text - 1, &gPath);
    return FPInitFilePrims();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 2)
        return 0;
    uint8_t const selector = data[0];
    ReadType const& type = ReadTypes()[selector & 7];
    int32_t const byteOrder = (selector >> 3) & 3;
    int32_t const flags = (selector & 0x20) ? kFPRead4xFormat : 0;
    bool const withCount = (selector & 0x40) != 0;
    {
        std::ofstream out(gRoot / "c" / "fuzz.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data + 2), static_cast<std::streamsize>(size - 2));
    }
    bool const scalarElt = !type.elt.IsArray();
    TDR const out = withCount && scalarElt ? type.out : type.elt;
    DSTM map;
    TDR const counts = type.dims == 2 ? FuzzClusterOf({TDRInt32(), TDRInt32()}) : TDR();
    map.AppendEntry(DSTMEntry(type.elt, 0));
    map.AppendEntry(DSTMEntry(out, 0));
    if (!counts.IsEmpty())
        map.AppendEntry(DSTMEntry(counts, 0));
    std::vector<uint64_t> datum((static_cast<size_t>(out.DataSizeCore(0)) + 7) / 8 + 1);
    if (InflateDefDataTDR(out, datum.data()) != mgNoErr)
        return 0;
    int32_t const asked = (selector & 0x80) ? -1 : data[1] % 32;
    int32_t count[2] = {asked, data[1] % 5 + 1};
    if (type.dims == 2 && count[0] < 1)
        count[0] = 1;
    int32_t const requested = count[0];
    File fd = nullptr;
    uint32_t refnum = 0;
    if (FMOpen(&fd, gPath, 1, 2) == mgNoErr && FNewRefNum(gPath, fd, &refnum) == mgNoErr) {
        MgErr const err = FPReadBinary(refnum, 0, nullptr, withCount && scalarElt ? count : nullptr, datum.data(),
                                       &map, counts.IsEmpty() ? -1 : 2, 0, 1, byteOrder, flags, nullptr);
        if ((err == mgNoErr || err == 4) && withCount && scalarElt && requested >= 0)
            Check(count[0] <= requested);
        ReadText(refnum, fd, data[1]);
        FDisposeRefNum(refnum);
    }
    if (fd)
        FMClose(fd);
    DeflateDataTDR(out, datum.data());
    return 0;
}
