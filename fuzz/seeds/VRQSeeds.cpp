// Seeds of the support library's text readers, written by its own writers.
#include "SeedCorpus.h"

#include "platform/VRQGuid.h"
#include "platform/VRQOsDep.h"
#include "platform/VRQUuencode.h"

namespace {

// Puts the high byte of each unit first whatever the host's byte order, so the unit 0x0041 becomes
// the bytes 00 41.
Bytes WideBytes(ql::vrq::WideString const& text) {
    Bytes out;
    for (char16_t c : text.units()) {
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

Bytes NarrowBytes(ql::vrq::NarrowString const& text) {
    return Bytes(text.c_str(), text.c_str() + text.size());
}

}  // namespace

void WriteVRQSeeds(SeedCorpus& corpus) {
    corpus.Add("VRQGuidTextFuzz", "made", WideBytes(ql::vrq::Guid::make().toString()));
    corpus.Add("VRQGuidTextFuzz", "null", WideBytes(ql::vrq::Guid().toString()));
    Bytes block;
    // The cast keeps the low eight bits, so the values wrap: i = 37 gives 259, stored as 3.
    for (int i = 0; i < 100; ++i)
        block.push_back(static_cast<uint8_t>(i * 7));
    corpus.Add("VRQUudecodeFuzz", "block-100", NarrowBytes(ql::vrq::Uuencode(ql::vrq::AutoBuffer(block.data(), 100))));
    // Two bytes fall short of the three that uuencoding packs into four characters, so this block
    // ends in a partial group.
    corpus.Add("VRQUudecodeFuzz", "block-2", NarrowBytes(ql::vrq::Uuencode(ql::vrq::AutoBuffer(block.data(), 2))));
    // The smallest int32 is spelled as a subtraction because 2147483648 does not fit a 32-bit int,
    // and negating it would give a wider type.
    corpus.Add("VRQNumberTextFuzz", "negative",
               NarrowBytes(ql::vrq::WideToUtf8(ql::vrq::osdep::Int32ToString(-2147483647 - 1, 10))));
    corpus.Add("VRQNumberTextFuzz", "hex", NarrowBytes(ql::vrq::WideToUtf8(ql::vrq::osdep::UInt32ToString(0x08208000u, 16))));
}
