// Seeds of the host's library, file transfer and alias tails: whole ones,
// cut ones, ones whose lengths lie and paths whose names are no file names.
#include <initializer_list>
#include <iterator>
#include <string>

#include "SeedCorpus.h"
#include "manager/path/AutoPath.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathText.h"

namespace {

// Builds byte tails by hand and hands them to the corpus under three fuzz targets. Numbers go in
// as big-endian 32-bit words and strings as such a length followed by their bytes, without
// terminator or padding. Paths come either from the path parser or are put together byte by byte,
// and both kinds then get four bytes of file data behind them.
void Word(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

void LString(Bytes& b, std::string const& s) {
    Word(b, uint32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

Bytes FlatPath(std::string const& text) {
    AutoPath path;
    if (FTextToPath(text.data(), int32_t(text.size()), path.Var()) != mgNoErr)
        return {};
    // The first call, with a null buffer, only yields the size; the second fills a buffer of that
    // size.
    Bytes out(size_t(FFlattenPath(path.Get(), nullptr)));
    FFlattenPath(path.Get(), out.data());
    return out;
}

// A flattened absolute path of the components as they are, which the path
// parser would never make: a step up or a NUL byte inside a name.
Bytes RawPath(std::initializer_list<std::string> names) {
    // The count and each name's length take one byte, so neither may pass 255. For c, .., etc, x
    // the body is 4 + 2 + 3 + 4 + 2 = 15 bytes.
    Bytes body{0, 0, 0, uint8_t(names.size())};
    for (std::string const& n : names) {
        body.push_back(uint8_t(n.size()));
        body.insert(body.end(), n.begin(), n.end());
    }
    Bytes out{'P', 'T', 'H', '0'};
    Word(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes ZBSB(bool resourceForm, uint32_t length) {
    Bytes b;
    Word(b, 9);
    Word(b, resourceForm ? 1 : 0);
    b.push_back(6);
    for (char c : std::string("filter"))
        b.push_back(uint8_t(c));
    // The fields so far take 15 bytes; zeros fill up to 268, where the two length words start.
    b.resize(268, 0);
    Word(b, length);
    Word(b, length);
    // Eight data bytes follow whatever the length says, so a length of 9 claims one too many.
    b.resize(b.size() + 8, 0xC3);
    return b;
}

}  // namespace

void WriteRTHostFileSeeds(SeedCorpus& corpus) {
    corpus.Add("RTZBSBTailFuzz", "bare", ZBSB(false, 8));
    corpus.Add("RTZBSBTailFuzz", "resource", ZBSB(true, 8));
    corpus.Add("RTZBSBTailFuzz", "lying", ZBSB(false, 9));
    char const* const paths[] = {"/c/deep/er/x.bin", "sub/y.txt", "/c/../etc/x", "/etc/x"};
    for (size_t i = 0; i < std::size(paths); ++i) {
        Bytes tail = FlatPath(paths[i]);
        tail.insert(tail.end(), {'d', 'a', 't', 'a'});
        corpus.Add("RTTransferTargetFuzz", "path-" + std::to_string(i), tail);
    }
    // The explicit size 3 keeps the NUL and the y, which construction from the bare literal would
    // drop.
    Bytes const raw[] = {RawPath({"c", "..", "etc", "x"}), RawPath({"c", std::string("x\0y", 3)})};
    for (size_t i = 0; i < std::size(raw); ++i) {
        Bytes tail = raw[i];
        tail.insert(tail.end(), {'d', 'a', 't', 'a'});
        corpus.Add("RTTransferTargetFuzz", "raw-" + std::to_string(i), tail);
    }
    Bytes aliases;
    Word(aliases, 2);
    Bytes body;
    LString(body, "rig");
    LString(body, "10.0.0.7");
    LString(body, "bench");
    LString(body, "bench.local");
    Word(aliases, uint32_t(body.size()));
    aliases.insert(aliases.end(), body.begin(), body.end());
    corpus.Add("RTAliasTailFuzz", "two", aliases);
    Bytes lying = aliases;
    // Byte 7 is the low byte of the body length, which goes from 43 to 44 while the body stays as
    // it was.
    lying[7] = uint8_t(lying[7] + 1);
    corpus.Add("RTAliasTailFuzz", "lying", lying);
}
