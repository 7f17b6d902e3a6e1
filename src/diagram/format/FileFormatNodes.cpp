/*
 * Runs the format and scan engines against files. Formatting checks the format, opens the target,
 * builds the complete text in memory and writes it in one call, so a failure while formatting
 * writes nothing. Scanning reads directly from the file's stream. Both nodes get their file
 * through PathOrRefNum, which must outlive every use of the refnum.
 */
#include "diagram/format/FileFormatNodes.h"

#include <climits>
#include <memory>
#include <new>

#include "diagram/format/FormatCheck.h"
#include "diagram/format/FormatEngine.h"
#include "diagram/format/ScanNodes.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/PathOrRefNum.h"
#include "manager/files/ByteStream.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/FileFormatNodes";

// Access of the opens by path.
constexpr int16_t kReadWrite = 0;
constexpr int16_t kReadOnly = 1;

// The bytes one line feed becomes in a file.
int32_t EOLLength() { return gEOLChar && *gEOLChar && (*gEOLChar)->cnt > 1 ? (*gEOLChar)->cnt : 1; }

// The text of the format in file mode, in local when it fits, else in big
// sized by the size pass. The write never passes the room it was given: a
// bound that proves short gives 2.
MgErr FileText(FormatInput const& in, unsigned char const* fmt, int32_t fmtLength,
               unsigned char (&local)[kFormatLocalText], std::unique_ptr<unsigned char[]>& big,
               unsigned char const** text, int32_t* n) {
    // The first pass goes straight into the caller's local array, which spares short texts the
    // size pass and an allocation.
    MgErr status = mgNoErr;
    StringByteStream direct(local, kFormatLocalText);
    *n = FormatToStream(in, fmt, fmtLength, direct, &status, 1);
    *text = local;
    if (*n >= 0)
        return mgNoErr;
    // Status 4 is the one failure retried with more room; others are returned, and a failure
    // without a status becomes mFullErr.
    if (status != 4)
        return status ? status : mFullErr;
    int32_t const bound = FormatSizeBound(in, fmt, fmtLength);
    int32_t const eol = EOLLength();
    // In the worst case each byte is a line feed, so the bound is multiplied by the line end's
    // length: 1000 bytes with a 2-byte line end need 2000. Dividing the limit first keeps the
    // product from overflowing.
    if (bound < 0 || bound > INT32_MAX / eol)
        return mFullErr;
    int32_t const room = bound * eol;
    big.reset(new (std::nothrow) unsigned char[static_cast<size_t>(room) + 1]);
    if (!big)
        return mFullErr;
    StringByteStream stream(big.get(), room);
    *n = FormatToStream(in, fmt, fmtLength, stream, &status, 1);
    *text = big.get();
    if (*n >= 0)
        return mgNoErr;
    if (status == 4) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "fmt cvt preflight too small";
        return mFullErr;
    }
    return status ? status : mFullErr;
}

}  // namespace

extern "C" MgErr DoFilPrintfNode(int32_t, LStrHandle format, uintptr_t refnumOrPath, int32_t pathFlag,
                                 uint32_t* refnumOut, int32_t count, FormatValueList* values, DSTM const* map) {
    if (count < 0)
        count = 0;
    // fmt may point into this array, so it has to live until the text is formatted.
    unsigned char defaults[256];
    unsigned char const* fmt = nullptr;
    int32_t fmtLength = 0;
    // Done before the target is opened, so a bad format neither creates nor touches a file; a
    // check code 81 comes back as -81.
    if (int32_t const check = NodeFormat(format, count, values, map, defaults, &fmt, &fmtLength))
        return -check;
    PathOrRefNum target(refnumOrPath, pathFlag, kFPOpenOrCreate, kReadWrite, refnumOut);
    MgErr status = target.Error();
    if (!status) {
        FormatInput in;
        in.pairs = FormatPairs(values);
        in.count = count;
        in.map = map;
        // text ends up in local or big, so both stay in scope until the write is done.
        unsigned char local[kFormatLocalText];
        std::unique_ptr<unsigned char[]> big;
        unsigned char const* text = nullptr;
        int32_t n = 0;
        status = FileText(in, fmt, fmtLength, local, big, &text, &n);
        if (!status)
            status = FPWriteBytesAtRefNum(target.RefNum(), text, n);
    }
    // mFullErr keeps its sign while other errors are negated, so callers must test for nonzero,
    // not for negative.
    return status == mFullErr ? status : -status;
}

extern "C" MgErr DoFilScanfNode(int32_t, LStrHandle format, uintptr_t refnumOrPath, int32_t pathFlag,
                                uint32_t* refnumOut, int32_t count, void* const* defaults, FormatValueList* values,
                                DSTM const* map) {
    // Declaration order matters: locals are destroyed in reverse, so stream goes first, then use
    // unlocks the record, and target goes last.
    PathOrRefNum target(refnumOrPath, pathFlag, kFPOpenExisting, kReadOnly, refnumOut);
    MgErr status = target.Error();
    bool scanned = false;
    // The refnum's record stays locked while the scan reads its stream; it
    // is let go before the refnum is closed.
    FileRefNumUse use(status ? 0 : target.RefNum());
    FileByteStream stream;
    if (!status)
        status = use.Live() ? stream.SetFile(use.Descriptor()) : MgErr{mgArgErr};
    // Called even when the open failed, because the scan also gives the outputs their defaults;
    // status tells it of the failure.
    return ScanWithFormat(format, stream, status, count, defaults, values, map, 1, &scanned);
}
