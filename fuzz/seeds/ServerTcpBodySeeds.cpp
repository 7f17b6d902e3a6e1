// Seeds of the readers of VI-server request bodies: property and method
// vectors of every peer version, and the reference, call, new-object and
// type-cast bodies, their descriptors and data written by the engine's
// packet writer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PacketSeedBytes.h"
#include "SeedCorpus.h"
#include "data/core/DataBuiltInTDs.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "support/LStrTestSupport.h"

namespace {

constexpr int32_t kVersions[] = {5, 8, 9, 11};

void Word(Bytes& out, uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(w >> shift));
}

void Append(Bytes& out, Bytes const& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The descriptor of the entry in the peer's form, and the datum when given.
Bytes Typed(int32_t version, DataBuiltInEntry entry, void const* datum) {
    TDR const td = DataBuiltInTD(entry);
    return PacketBytes([&](TCPServerPacket& p) {
        p.PutTypeDescriptor(td, version <= 6);
        if (datum)
            p.PutData(datum, td);
    });
}

// The size of the value bytes (with the pad to an even body offset), then
// them.
void SizedValue(Bytes& out, Bytes value) {
    if ((out.size() + 4 + value.size()) % 2)
        value.push_back(0);
    Word(out, static_cast<uint32_t>(value.size()));
    Append(out, value);
}

// The server reads a request vector; the client's writer takes it round.
void AddVectorSeed(SeedCorpus& corpus, std::string const& name, std::initializer_list<uint8_t> selector,
                   Bytes const& body) {
    corpus.Add("TSParamVectorFuzz", name, selector, body);
    corpus.Add("CliParamVectorFuzz", name, selector, body);
}

void WriteVectorSeeds(SeedCorpus& corpus) {
    int32_t const number = 42;
    LStr** none = nullptr;
    for (uint8_t vi = 0; vi < 4; ++vi) {
        int32_t const v = kVersions[vi];
        // 1: a set of an int32 and a get of a string, then the options.
        Bytes props;
        if (v >= 10)
            Word(props, 0);
        Word(props, 2);
        Word(props, 0);
        Word(props, 3);
        SizedValue(props, Typed(v, kBuiltInInt32, &number));
        Word(props, v >= 9 ? 0x9 : 1);
        if (v >= 9) {
            Word(props, 0);
            Word(props, 1);
            Append(props, {1, 'a', 0});
            Word(props, 1);
            Word(props, 2);
        }
        Word(props, 0);
        SizedValue(props, Typed(v, kBuiltInString, nullptr));
        if (v >= 6)
            Word(props, 0x200);
        AddVectorSeed(corpus, "app-props-" + std::to_string(v), {vi, 0}, props);
        // 5: the class-name method: a string out, an int32 in.
        Bytes meth;
        if (v >= 10)
            Word(meth, 0);
        Word(meth, 2156);
        Word(meth, 2);
        Word(meth, 1);
        SizedValue(meth, Typed(v, kBuiltInString, nullptr));
        Word(meth, 0);
        SizedValue(meth, Typed(v, kBuiltInInt32, &number));
        AddVectorSeed(corpus, "app-method-" + std::to_string(v), {vi, 6}, meth);
        // 36: a plug-in object's own types, extras always sent.
        Bytes plugin;
        Word(plugin, 5);
        Word(plugin, 30);
        Word(plugin, 1);
        Word(plugin, 0x4);
        Word(plugin, 7);
        Word(plugin, 1);
        SizedValue(plugin, Typed(v, kBuiltInString, &none));
        Word(plugin, 0);
        AddVectorSeed(corpus, "plugin-props-" + std::to_string(v), {vi, 3}, plugin);
        // 2: a path of selectors.
        Bytes path;
        Word(path, 1);
        if (v >= 9)
            Word(path, 2);
        Word(path, 1);
        Word(path, v >= 9 ? 0x3 : 1);
        Word(path, v >= 9 ? 3 : 0xFFFFFFFF);
        Word(path, 2);
        Word(path, 3);
        Word(path, 4);
        Word(path, 0);
        Word(path, 0);
        AddVectorSeed(corpus, "vi-path-" + std::to_string(v), {vi, 1}, path);
    }
}

// The body, and each of its cuts at an even length, which the reader refuses
// at the field it stops in.
void AddWithCuts(SeedCorpus& corpus, std::string const& name, uint8_t version, uint8_t reader, Bytes const& body) {
    corpus.Add("TSRefBodiesFuzz", name, {version, reader}, body);
    for (size_t n = 0; n < body.size(); n += 2)
        corpus.Add("TSRefBodiesFuzz", name + "-cut-" + std::to_string(n), {version, reader},
                   Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n)));
}

// The flattened path of the text, as a body carries it after its length.
Bytes FlatPath(char const* text) {
    Path_t** path = nullptr;
    if (FTextToPath(text, static_cast<int32_t>(std::strlen(text)), &path) != mgNoErr)
        return {};
    Bytes const out = PacketBytes([&](TCPServerPacket& p) { p.PutPath(path); });
    FDisposePath(path);
    return out;
}

// Bodies that take the readers' other turns: a VI and a template by path,
// a call with an output sized otherwise and an input of the wrong type.
void WriteRefBodyTurns(SeedCorpus& corpus, uint8_t vi, int32_t v) {
    std::string const s = std::to_string(v);
    Bytes const path = FlatPath("/c/v/a.vi");
    Bytes byPath;
    Word(byPath, 1);
    Word(byPath, static_cast<uint32_t>(path.size()));
    Append(byPath, path);
    if (byPath.size() % 2)
        byPath.push_back(0);
    Append(byPath, v <= 6 ? Bytes{0, 0} : Bytes{0, 0, 0, 0});
    AddWithCuts(corpus, "get-vi-ref-path-" + s, vi, 0, byPath);
    Bytes newVI;
    for (uint32_t w : {0u, 2u, 0u, static_cast<uint32_t>(path.size())})
        Word(newVI, w);
    Append(newVI, path);
    if (newVI.size() % 2)
        newVI.push_back(0);
    Word(newVI, 0);
    Append(newVI, Typed(v, kBuiltInInt32, nullptr));
    AddWithCuts(corpus, "new-vi-template-" + s, vi, 2, newVI);
    LStr** none = nullptr;
    Bytes call;
    Word(call, 1);
    Word(call, 0);
    Word(call, 2);
    SizedValue(call, Typed(v, kBuiltInString, &none));
    AddWithCuts(corpus, "call-output-sized-" + s, vi, 1, call);
    Bytes wrongType;
    Word(wrongType, 1);
    SizedValue(wrongType, Typed(v, kBuiltInString, &none));
    AddWithCuts(corpus, "call-wrong-type-" + s, vi, 1, wrongType);
    Bytes extra;
    Word(extra, 1);
    for (uint32_t w : {0u, 0u, 0u, 9u})
        Word(extra, w);
    corpus.Add("TSRefBodiesFuzz", "call-extra-" + s, {vi, 1}, extra);
    Bytes negative;
    Word(negative, 1);
    Word(negative, 0xFFFFFFF0u);
    corpus.Add("TSRefBodiesFuzz", "call-negative-size-" + s, {vi, 1}, negative);
}

void WriteRefBodySeeds(SeedCorpus& corpus) {
    int32_t const number = 7;
    for (uint8_t vi = 0; vi < 4; ++vi) {
        int32_t const v = kVersions[vi];
        std::string const s = std::to_string(v);
        WriteRefBodyTurns(corpus, vi, v);
        Bytes ref;
        Word(ref, 0x3F);
        Word(ref, 0);
        Bytes const name{'a', ':', 'b', '.', 'v', 'i'};
        if (v >= 8)
            Word(ref, static_cast<uint32_t>(name.size()));
        else
            ref.push_back(static_cast<uint8_t>(name.size()));
        Append(ref, name);
        if (ref.size() % 2)
            ref.push_back(0);
        Append(ref, Typed(v, kBuiltInInt32, nullptr));
        Word(ref, 2);
        Append(ref, {'p', 'w'});
        AddWithCuts(corpus, "get-vi-ref-" + s, vi, 0, ref);
        // A call: the int32 input, the output wanted, the string unwired.
        Bytes call;
        Word(call, 1);
        SizedValue(call, Typed(v, kBuiltInInt32, &number));
        Word(call, 1);
        Word(call, 0);
        AddWithCuts(corpus, "call-" + s, vi, 1, call);
        Bytes newVI;
        for (uint32_t w : {0u, 2u, 0u, 0u, 0u})
            Word(newVI, w);
        Append(newVI, Typed(v, kBuiltInInt32, nullptr));
        AddWithCuts(corpus, "new-vi-" + s, vi, 2, newVI);
        Bytes obj;
        Word(obj, 1);
        Word(obj, 2);
        Append(obj, Typed(v, kBuiltInInt32, nullptr));
        for (uint32_t w : {3u, 4u, 0u, 1u, 0u, 0u})
            Word(obj, w);
        AddWithCuts(corpus, "obj-ref-" + s, vi, 3, obj);
        Bytes newObj;
        for (uint32_t w : {1u, 2u, 0u, 3u, 0u, 4u, 5u, 12u, 6u, 7u, 8u, 8u, 9u, 10u, 1u, 2u})
            Word(newObj, w);
        Append(newObj, {'a', 'b'});
        AddWithCuts(corpus, "new-obj-" + s, vi, 4, newObj);
        Bytes cast;
        Word(cast, 9);
        Append(cast, Typed(v, kBuiltInInt32, nullptr));
        Append(cast, Typed(v, kBuiltInString, nullptr));
        Word(cast, 1);
        AddWithCuts(corpus, "cast-" + s, vi, 5, cast);
    }
}

// Replies to the fixed requests of the client's reply readers: an int32, a
// string and a set by path; a string out and an int32 in.
void WriteReplySeeds(SeedCorpus& corpus) {
    int32_t const number = 41;
    for (uint8_t vi = 0; vi < 4; ++vi) {
        int32_t const v = kVersions[vi];
        LStrHolder const text = HeldLStr("far");
        LStr** word = text.get();
        Bytes props;
        for (uint32_t w : {3u, 0u, 0u, 1u, 3u})
            Word(props, w);
        SizedValue(props, Typed(v, kBuiltInInt32, &number));
        Word(props, 1);
        Word(props, 0);
        SizedValue(props, Typed(v, kBuiltInString, &word));
        for (uint32_t w : {0u, 0xFFFFFFFFu, 2u, 10u, 3u, 0u})
            Word(props, w);
        if (v > 7)
            Append(props, {2, 'o', 'k'});
        corpus.Add("CliReplyReadersFuzz", "props-" + std::to_string(v), {vi, 0}, props);
        corpus.Add("CliReplyReadersFuzz", "plugin-props-" + std::to_string(v), {vi, 2}, props);
        Bytes meth;
        Word(meth, 2);
        Word(meth, 1);
        SizedValue(meth, Typed(v, kBuiltInString, &word));
        Word(meth, 0);
        Word(meth, 0);
        corpus.Add("CliReplyReadersFuzz", "method-" + std::to_string(v), {vi, 1}, meth);
        corpus.Add("CliReplyReadersFuzz", "typed-int-" + std::to_string(v), {vi, 4},
                   Typed(v, kBuiltInInt32, &number));
        corpus.Add("CliReplyReadersFuzz", "typed-string-" + std::to_string(v), {vi, 4},
                   Typed(v, kBuiltInString, &word));
        Bytes call;
        Word(call, 0);
        SizedValue(call, Typed(v, kBuiltInInt32, &number));
        SizedValue(call, Typed(v, kBuiltInString, &word));
        SizedValue(call, Typed(v, kBuiltInInt32, &number));
        corpus.Add("CliCallReplyFuzz", "outputs-" + std::to_string(v), {vi, 7}, call);
        corpus.Add("CliCallReplyFuzz", "unasked-" + std::to_string(v), {vi, 5}, call);
        Bytes none;
        for (int i = 0; i < 4; ++i)
            Word(none, 0);
        corpus.Add("CliCallReplyFuzz", "none-" + std::to_string(v), {vi, 0}, none);
    }
}

}  // namespace

void WriteServerTcpBodySeeds(SeedCorpus& corpus) {
    WriteVectorSeeds(corpus);
    WriteRefBodySeeds(corpus);
    WriteReplySeeds(corpus);
}
