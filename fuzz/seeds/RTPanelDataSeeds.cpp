// Seeds of the panel data readers: the VI panel data of the target's two
// objects, block lists, user updates and attribute-call records, each behind
// its reader's selector byte; the panel data also through the transfer buffer.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "manager/numeric/ByteOrder.h"

namespace {

Bytes Word(int32_t v) {
    Bytes b(4);
    SetALong(b.data(), v);
    return b;
}

}  // namespace

void WriteRTPanelDataSeeds(SeedCorpus& corpus) {
    Bytes const string = Concat({Word(3), {'a', 'b', 'c'}});
    corpus.Add("RTPanelDataFuzz", "panel-data",
               Concat({{0}, Word(2), Word(0), Word(4), Word(7), Word(1), Word(7), string}));
    corpus.Add("RTPanelDataFuzz", "panel-data-transfer",
               Concat({{4}, Word(2), Word(0), Word(4), Word(7), Word(1), Word(7), string}));
    corpus.Add("RTPanelDataFuzz", "panel-data-wrong-index",
               Concat({{0}, Word(2), Word(1), Word(4), Word(7), Word(0), Word(0)}));
    corpus.Add("RTPanelDataFuzz", "panel-data-lying-length", Concat({{0}, Word(2), Word(0), Word(400), Word(7)}));
    corpus.Add("RTPanelDataFuzz", "blocks", Concat({{1}, Word(3), {1, 2, 3}, Word(0), Word(2), {4, 5}}));
    corpus.Add("RTPanelDataFuzz", "user-update", Concat({{2}, Word(0), Word(4), Word(1), Bytes(12, 0), Word(9)}));
    corpus.Add("RTPanelDataFuzz", "attr-calls", Concat({{3}, Bytes(64, 0x11), {1, 2}}));
}
