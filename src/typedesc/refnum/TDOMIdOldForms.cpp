/*
 * Brings flat identities of older versions into a form the classes can parse, working on copies.
 * TDFlatRIDo swaps back a kind-8 flags word, and TDConvertedRIDo hands a copy to the mutation
 * service with the previous version set around the call. Both are tested as a bool before use and
 * must outlive the pointers taken from them.
 */
#include "typedesc/refnum/TDOMIdOldForms.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDOMId";
constexpr uint16_t kZBObjKind = 8;
constexpr uint32_t kFlagsAt = 4;
constexpr uint32_t kLastSwappedFlagsVersion = 0x08002142;
constexpr uint32_t kKnownFlags = 0x3;

// A null begin, or an end at or before begin, gives 0, so the callers' size tests reject those
// ranges too.
uint32_t BytesBetween(void const* begin, void const* end) {
    auto const* b = static_cast<uint8_t const*>(begin);
    auto const* e = static_cast<uint8_t const*>(end);
    return b && e > b ? static_cast<uint32_t>(e - b) : 0;
}

// The known flags fit in the low byte, so a nonzero first byte marks a swapped word: 02 00 is
// taken as swapped, 00 02 as right. The length test comes before the reads, so a range under 6
// bytes is not touched.
bool HasSwappedFlags(uint8_t const* flat, uint32_t avail, uint32_t version) {
    return version > kRIDoFormVersion && version <= kLastSwappedFlagsVersion && avail >= kFlagsAt + 2 &&
           static_cast<uint16_t>(GetAWord(flat)) == kZBObjKind && flat[kFlagsAt] != 0;
}

}  // namespace

bool HasFlatRIDoKind(void const* flat, void const* end) {
    return BytesBetween(flat, end) >= 2;
}

TDFlatRIDo::TDFlatRIDo(unsigned short const* flat, uint8_t const* end, uint32_t version)
    : m_flat(flat), m_end(end) {
    auto const* bytes = reinterpret_cast<uint8_t const*>(flat);
    uint32_t const avail = BytesBetween(flat, end);
    if (!HasSwappedFlags(bytes, avail, version))
        return;
    m_copy.reset(DSNewPtr(avail));
    if (!m_copy) {
        // A null m_flat makes the object false, so NewRIDoFromFlat gives no identity instead of
        // parsing the swapped word.
        m_flat = nullptr;
        return;
    }
    MoveBlock(bytes, m_copy.get(), avail);
    uint8_t* const flags = m_copy.get() + kFlagsAt;
    SwapBW(flags);
    auto const value = static_cast<uint16_t>(GetAWord(flags));
    // Unknown bits are reported but kept, and the identity is still read.
    if (value & ~kKnownFlags)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "unknown flags (0x" << DbgFmtNum(static_cast<unsigned long>(value), "%lx") << ") in ZBObjClassFlags";
    m_flat = reinterpret_cast<unsigned short const*>(m_copy.get());
    m_end = m_copy.get() + avail;
}

// Without the service m_set is null, and both constructor and destructor do nothing.
TDPreviousVersionScope::TDPreviousVersionScope(uint32_t version) : m_set(GetTDServices().setPreviousVersion) {
    if (m_set)
        m_saved = m_set(static_cast<int32_t>(version));
}

TDPreviousVersionScope::~TDPreviousVersionScope() {
    if (m_set)
        m_set(m_saved);
}

TDConvertedRIDo::TDConvertedRIDo(uint8_t const* flat, uint8_t const* end, ZBContext* context, uint32_t version) {
    TDServices const& services = GetTDServices();
    if (!services.flatRIDoSize || !services.mutateRIDoBefore80 || !HasFlatRIDoKind(flat, end))
        return;
    int32_t const size = services.flatRIDoSize(flat, static_cast<int32_t>(version), end);
    if (size < 2 || static_cast<uint32_t>(size) > BytesBetween(flat, end))
        return;
    // Rounds up to even: 7 gives (7 + 1) & ~1 = 8, and 8 stays 8. The block starts cleared, so the
    // added byte is 0.
    uint32_t room = (static_cast<uint32_t>(size) + 1) & ~1u;
    uint8_t* block = DSNewPClr(room);
    if (!block)
        return;
    MoveBlock(flat, block, static_cast<uint32_t>(size));
    MgErr err;
    {
        TDPreviousVersionScope const previous(version);
        err = services.mutateRIDoBefore80(&block, &room, context);
    }
    // Ownership is taken after the mutation, which gets the address of block and may put another
    // pointer there. From here on each return either frees the current block or has moved it into
    // m_block.
    ZBPtrBlock owned(block);
    if (err || !block || room < 2)
        return;
    m_block = std::move(owned);
    m_size = room;
}
