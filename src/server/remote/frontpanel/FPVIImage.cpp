/*
 * Takes apart a downloaded VI image: a descriptor with fields at fixed offsets, then blocks that
 * each start with their length. FPPParseVIImage copies the fields and walks the blocks, whose
 * order depends on whether the connection is for debugging. The spans it stores point into tail,
 * so the buffer must outlive the FPVIImage. LoadVIFromMemImage checks the context before parsing
 * and the VI type after.
 */
#include "server/remote/frontpanel/FPVIImage.h"

#include <cstring>
#include <iterator>

#include "context/app/ZBContext.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/frontpanel/FPConnection.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
constexpr MgErr kNoContext = 1011;

uint32_t Word(uint8_t const* tail, uint32_t offset) {
    return static_cast<uint32_t>(GetALong(tail + offset));
}

// Copies the length byte and the characters: a length of 5 moves 6 bytes. At most 256 are moved,
// so out needs that much room, and the names at 16 and 272 end by 272 and 528, where the next
// field starts.
void PStrAt(uint8_t const* tail, uint32_t offset, unsigned char* out) {
    std::memcpy(out, tail + offset, 1 + size_t{tail[offset]});
}

// The blocks in their order: which of them the load keeps.
enum Keep { kSkip, kCode, kPath, kPanelData };
// A block is known only by its position. The third block is panel data here but the path in the
// debugging order, where panel data comes fifth, so the table must match the kind of connection.
constexpr Keep kPanelBlocks[] = {kCode, kSkip, kPanelData, kSkip, kSkip, kSkip};
constexpr Keep kDebugBlocks[] = {kCode, kSkip, kPath, kSkip, kPanelData, kSkip, kSkip, kSkip, kSkip};

bool PanelLoadable(int32_t type) {
    return type == 2 || type == 10 || type == 11 || type == 12 || type == 13;
}

}  // namespace

MgErr FPPParseVIImage(uint8_t const* tail, uint32_t size, bool remoteDebug, FPVIImage* out) {
    *out = FPVIImage{};
    // The descriptor's fields are read without further tests, so all of it must be present.
    if (!tail || size < kFPImageDescriptorSize)
        return mgArgErr;
    out->flags = Word(tail, 8);
    PStrAt(tail, 16, out->name);
    PStrAt(tail, 272, out->requestedName);
    out->word528 = Word(tail, 528);
    out->word532 = Word(tail, 532);
    out->viType = static_cast<int32_t>(Word(tail, 536));
    // Only the low byte is kept: a word of 0x101 gives 1.
    out->stateByte = static_cast<uint8_t>(Word(tail, 544));
    out->panelByte = static_cast<uint8_t>(Word(tail, 548));
    out->probeVIRef = Word(tail, 564);
    out->probeNode = Word(tail, 568);
    out->probeParam = Word(tail, 572);
    out->dsHeaderWord = Word(tail, 576);
    uint32_t at = kFPImageDescriptorSize;
    auto walk = [&](Keep const* keeps, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // at never passes size, so the unsigned subtraction cannot wrap. With 10 bytes left,
            // the length word takes 4 and leaves 6: a length of 6 is accepted and 7 fails.
            if (size - at < sizeof(uint32_t))
                return false;
            uint32_t length = 0;
            // Read in the machine's own byte order, unlike the descriptor's words, which go
            // through GetALong.
            std::memcpy(&length, tail + at, sizeof length);
            at += sizeof(uint32_t);
            if (length > size - at)
                return false;
            FPByteSpan const span{tail + at, length};
            if (keeps[i] == kCode)
                out->code = span;
            else if (keeps[i] == kPath)
                out->path = span;
            else if (keeps[i] == kPanelData)
                out->panelData = span;
            at += length;
        }
        return true;
    };
    bool const ok =
        remoteDebug ? walk(kDebugBlocks, std::size(kDebugBlocks)) : walk(kPanelBlocks, std::size(kPanelBlocks));
    // After a failed walk out already holds the descriptor's fields and the blocks found so far,
    // so it is to be used only on mgNoErr. Bytes after the last block are ignored.
    return ok ? mgNoErr : MgErr{mgArgErr};
}

MgErr LoadVIFromMemImage(ZBContext* context, uint8_t const* tail, uint32_t size, VirtualInstrument** vi,
                         FPConnection const* conn) {
    // Cleared first, so the error returns below leave the caller with null.
    if (vi)
        *vi = nullptr;
    if (!context || !ZBContextIsValid(context))
        return kNoContext;
    // Without a connection the image is read in the panel order.
    bool const debug = conn && conn->remoteDebug;
    FPVIImage image;
    if (FPPParseVIImage(tail, size, debug, &image) != mgNoErr)
        return mgArgErr;
    // The type limit holds for panel clients only; a debugging client may get other types.
    if (!debug && !PanelLoadable(image.viType)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Remote Panels cannot handle non-kStdVIType!";
        return kFPErrNotStandardVI;
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "LoadVIFromMemImage: viSize = " << image.code.size << ", opDataHandleSz = " << image.panelData.size;
    // Opening the image as an in-memory resource file and loading it
    // through the VI loader is not built yet.
    return mgNotSupported;
}
