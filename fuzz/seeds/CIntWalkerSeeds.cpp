// Seeds of the C interface's walkers: arrays wrapped in typedefs, clusters
// with alignment gaps, connector panes, strings, and the shapes external
// code builds its data from.
#include "SeedCorpus.h"
#include "typedesc/support/FlatTestSupport.h"

void WriteCIntWalkerSeeds(SeedCorpus& corpus) {
    using namespace flat;
    Bytes const f64 = Num(0x0A);
    corpus.Add("CIntWalkersFuzz", "array", Array({-1}, I32()));
    corpus.Add("CIntWalkersFuzz", "wrapped-array", Typedef(Typedef(Array({-1}, f64), 1, "inner"), 2, "outer"));
    corpus.Add("CIntWalkersFuzz", "two-dims", Array({-1, -1}, Cluster({Num(0x01), f64})));
    corpus.Add("CIntWalkersFuzz", "cluster", Cluster({Num(0x01), f64, I32(), String()}));
    corpus.Add("CIntWalkersFuzz", "nested", Cluster({Cluster({I32(), Array({-1}, String())}), Bool()}));
    corpus.Add("CIntWalkersFuzz", "pane", Typedef(Function({I32(), f64, String()}), 0, "pane"));
    corpus.Add("CIntWalkersFuzz", "string", String());
}
