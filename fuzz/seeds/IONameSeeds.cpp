// Seeds of the I/O-name readers: flattened requests written by the engine's
// own writer (with and without strings, indices shared), a request whose
// count claims more slots than follow, and filter variants as the filter
// fuzz target spells them.
#include <algorithm>
#include <string>
#include <vector>

#include "IO/tags/TagListTransfer.h"
#include "IO/tags/TagStrings.h"
#include "SeedCorpus.h"

namespace {

Bytes FlatRequest(CompatibilityTagInfo const& q) {
    std::vector<int32_t> set;
    int32_t size = 0;
    FlattenCompatibilityTagInfo(q, nullptr, &size, &set);
    Bytes out(static_cast<size_t>(size));
    FlattenCompatibilityTagInfo(q, out.data(), &size, &set);
    return out;
}

Bytes Attribute(uint8_t selector, std::string const& value) {
    Bytes out(value.size() + 2);
    out[0] = selector;
    out[1] = static_cast<uint8_t>(value.size());
    std::copy(value.begin(), value.end(), out.begin() + 2);
    return out;
}

}  // namespace

void WriteIONameSeeds(SeedCorpus& corpus) {
    CompatibilityTagInfo q;
    q.kind = 4;
    q.displayFilter = 0x2008;
    corpus.Add("TagInfoUnflattenFuzz", "no-strings", FlatRequest(q));
    q.kind = 7;
    q.typeClass = InternTagString("Serial");
    q.subTypeClass = InternTagString("COM1");
    q.device = q.subTypeClass;
    q.flag = 1;
    Bytes shared = FlatRequest(q);
    corpus.Add("TagInfoUnflattenFuzz", "shared-slot", shared);
    shared[27] = 3;
    corpus.Add("TagInfoUnflattenFuzz", "count-past-end", shared);
    // A request of every kind a list class serves besides VISA's and the sessions', and one none serves.
    for (int32_t kind : {2, 3, 8, 9, 14, 16, 17}) {
        q.kind = kind;
        corpus.Add("TagInfoUnflattenFuzz", "kind-" + std::to_string(kind), FlatRequest(q));
    }
    DisposeTagStringTable();

    Bytes full;
    for (Bytes const& a : {Attribute(0, "Serial"), Attribute(1, "Sub"), Attribute(2, "Dev1"),
                           Attribute(0x83, std::string("\0\0\x20\x07", 4)), Attribute(4, "server")})
        full.insert(full.end(), a.begin(), a.end());
    corpus.Add("TagFilterVariantFuzz", "all-attributes", full);
    corpus.Add("TagFilterVariantFuzz", "display-filter", Attribute(0x83, std::string("\0\0\x10\x01", 4)));
    corpus.Add("TagFilterVariantFuzz", "device-as-number", Attribute(0x82, "\x01\x02\x03\x04"));
    corpus.Add("TagFilterVariantFuzz", "long-device", Attribute(2, std::string(255, 'd')));
    // Enough distinct strings over the runs that the table grows more than once, and one
    // that differs from an earlier one only in case.
    for (char const c : std::string("abcdefgh")) {
        Bytes three;
        for (int name = 0; name < 3; ++name) {
            Bytes const a = Attribute(static_cast<uint8_t>(name), std::string(3, c) + std::to_string(name));
            three.insert(three.end(), a.begin(), a.end());
        }
        corpus.Add("TagFilterVariantFuzz", std::string("distinct-") + c, three);
    }
    corpus.Add("TagFilterVariantFuzz", "case-of-serial", Attribute(0, "SERIAL"));
}
