// Seeds of the unflatten-from-string node for every type of its set: the
// default datum and one with elements, flattened by the flatten node in each
// byte order, with and without the leading size, read whole and with the
// rest as a substring record, and cut one byte short.
#include <algorithm>
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "StringNodeFuzzTypes.h"
#include "data/DataTDServices.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/flatten/FlatStringNodes.h"
#include "data/measure/MDTRegistry.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

constexpr char kTarget[] = "FlatStringNodeFuzz";

LStrHandle NewString(Bytes const& bytes) {
    auto const str = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(4 + bytes.size())));
    if (str) {
        (*str)->cnt = static_cast<int32_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), (*str)->str);
    }
    return str;
}

// A datum with elements: the first repeated word pattern that reads as a
// datum of the type, with its sizes, big-endian.
bool ReadSample(DSTM const& map, void* datum) {
    for (uint8_t const count : {2, 1}) {
        Bytes pattern;
        for (int i = 0; i < 16; ++i)
            pattern.insert(pattern.end(), {0, 0, 0, count});
        LStrHandle const str = NewString(pattern);
        if (!str)
            return false;
        MgErr const err = UnFlattenZBStrConvert_OldEndnzr(str, &map, 0, datum, 0, nullptr, 1, 0, nullptr, 0);
        DSDisposeHandle(reinterpret_cast<DSHandle>(str));
        if (!err)
            return true;
    }
    return false;
}

void WriteDatum(SeedCorpus& corpus, std::size_t index, char const* kind, DSTM const& map, void const* datum) {
    for (int32_t order = 0; order < 4; ++order) {
        for (int32_t prepend = 0; prepend < 2; ++prepend) {
            LStrHandle flat = nullptr;
            if (FlattenInZBStr_OldForNMEEndnzr(&flat, &map, 0, datum, 0, nullptr, prepend, order) || !flat)
                continue;
            Bytes const bytes((*flat)->str, (*flat)->str + (*flat)->cnt);
            DSDisposeHandle(reinterpret_cast<DSHandle>(flat));
            auto const head = static_cast<uint8_t>(index | (order << 4) | (prepend << 6));
            std::string const name = std::string("string-") + kind + "-" + std::to_string(head);
            corpus.Add(kTarget, name, {head}, Concat({bytes, {1, 2, 3}}));
            corpus.Add(kTarget, name + "-rest", {static_cast<uint8_t>(head | 0x80)}, Concat({bytes, {4, 5}}));
            if (!bytes.empty())
                corpus.Add(kTarget, name + "-cut", {head}, Bytes(bytes.begin(), bytes.end() - 1));
        }
    }
}

}  // namespace

void WriteFlatStringNodeSeeds(SeedCorpus& corpus) {
    InstallDataTDServices();
    InitMDTClasses();
    for (std::size_t i = 0; i < stringnode_fuzz::Types().size(); ++i) {
        TDR const td = stringnode_fuzz::Type(static_cast<uint32_t>(i));
        DSTM map;
        if (td.IsEmpty() || map.AppendEntry(DSTMEntry(td, 0)) != mgNoErr)
            continue;
        DefaultDataBuffer plain(td, 0);
        if (plain.GetData()) {
            WriteDatum(corpus, i, "default", map, plain.GetData());
            plain.Release(1);
        }
        DefaultDataBuffer sample(td, 0);
        if (sample.GetData()) {
            if (ReadSample(map, sample.GetData()))
                WriteDatum(corpus, i, "sample", map, sample.GetData());
            sample.Release(1);
        }
    }
}
