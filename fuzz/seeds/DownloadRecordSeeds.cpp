// Seeds of the download record reader: records around the generated VI
// files, with signatures of other lengths, and cut or lying ones.
#include <string>

#include "FixGen.h"
#include "SeedCorpus.h"
#include "server/remote/RTDownloadTestSupport.h"

void WriteDownloadRecordSeeds(SeedCorpus& corpus) {
    rtdown::DownloadTail plain;
    plain.image = Bytes(64, 0x5A);
    plain.path = Bytes(12, 1);
    plain.debugData = Bytes(8, 0);
    corpus.Add("RTDownloadRecordFuzz", "plain", plain.Build());
    rtdown::DownloadTail odd = plain;
    odd.signatureLength = 8;
    odd.typeMapSignatureLength = -1;
    corpus.Add("RTDownloadRecordFuzz", "signature-lengths", odd.Build());
    rtdown::DownloadTail lying = plain;
    lying.lengthOverride[3] = 1 << 20;
    corpus.Add("RTDownloadRecordFuzz", "lying-path", lying.Build());
    Bytes const full = plain.Build();
    corpus.Add("RTDownloadRecordFuzz", "cut", Bytes(full.begin(), full.begin() + 380));
    if (FixGenStart() != mgNoErr)
        return;
    for (char const* name : {"sum.vi", "bad/powe.vi"}) {
        FixtureDef const* const f = FindFixture(name);
        rtdown::DownloadTail vi;
        if (!f || f->build(&vi.image) != mgNoErr)
            continue;
        std::string seed = name;
        for (char& c : seed)
            if (c == '/')
                c = '-';
        corpus.Add("RTDownloadRecordFuzz", "fixture-" + seed, vi.Build());
    }
}
