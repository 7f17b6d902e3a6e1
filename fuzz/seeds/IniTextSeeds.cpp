// Seeds of INI text: an alias file, comments of both kinds, repeated and
// blank-padded sections, carriage returns and lines that mean nothing.
#include <string>

#include "SeedCorpus.h"

void WriteIniTextSeeds(SeedCorpus& corpus) {
    int n = 0;
    std::string const texts[] = {
        "[N]\nN=10.0.0.1\n[M]\nK=unused\n",
        "; aliases\r\n# more\r\n[ rig ]\r\n rig = 10.0.0.7 \r\n",
        "[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n",
        "no section\n=nameless\n[]\n[unclosed\nkey\n",
        "[s]\nv=a=b\r\r\n\n\n[t]\n",
    };
    for (std::string const& text : texts)
        corpus.Add("IniTextFuzz", "ini-" + std::to_string(n++), BytesOf(text));
}
