// Seeds of the error-code files (headers, families, entries, bad codes, the
// three line ends), of the error texts a host sends and of the host's
// preference records (values of each type, configuration pairs, cuts).
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

void Word(Bytes& out, int32_t v) {
    auto const w = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(w >> shift));
}

void Text(Bytes& out, std::string const& s) {
    Word(out, static_cast<int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

std::string Lines(std::string const& text, std::string const& end) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? end : std::string(1, c);
    return out;
}

void ErrorFiles(SeedCorpus& corpus) {
    std::string const file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qldocument>\n<qlcomment>\n"
        "<qlfamily familyname=\"A\" displayname=\"Ay\">\n</qlcomment>\n<qlerror code=\"5000\">\nLine one\n"
        "Line two  \n</qlerror>\n<qlerror code=\"abc\">\nx\n</qlerror>\n <qlerror code=\"1\">\n"
        "<qlcomment>\n<qlfamily familyname=\"B\" displayname=\"Bee\">\n</qlcomment>\n<qlerror code=\"-7\">\n&amp;\n"
        "</qlerror>\n<qlerror code=\"8\">\n???\n</qlerror>\n<qlerror code=\"9\">\nopen\n</qldocument>\n";
    corpus.Add("ErrorCodeFileFuzz", "lf", BytesOf(file));
    corpus.Add("ErrorCodeFileFuzz", "crlf", BytesOf(Lines(file, "\r\n")));
    corpus.Add("ErrorCodeFileFuzz", "cr", BytesOf(Lines(file, "\r")));
    corpus.Add("ErrorCodeFileFuzz", "single-quotes", BytesOf("<?xml version='1.0'?>\n<qldocument>\n"));
}

void HostTexts(SeedCorpus& corpus) {
    Bytes list;
    Word(list, 3);
    Word(list, 1);
    Text(list, "one");
    Word(list, -56);
    Text(list, "%s%n%p");
    Word(list, 57);
    Text(list, std::string("cut\0off", 7));
    corpus.Add("ErrorCodeDataFuzz", "three", list);
    corpus.Add("ErrorCodeDataFuzz", "cut", Bytes(list.begin(), list.end() - 3));
    Bytes empty;
    Word(empty, 0);
    corpus.Add("ErrorCodeDataFuzz", "empty", empty);
}

void PrefRecords(SeedCorpus& corpus) {
    Bytes entries;
    Word(entries, 207);
    Word(entries, 4);
    Word(entries, 4000);
    Word(entries, 4);
    Word(entries, 3363);
    Word(entries, 214);
    Word(entries, 11);
    Word(entries, 3);
    Word(entries, 1);
    entries.insert(entries.end(), {2, '+', 'a'});
    Word(entries, 0);
    Word(entries, 230);
    Word(entries, 18);
    entries.insert(entries.end(), {'P', 'T', 'H', '0', 0, 0, 0, 10, 0, 0, 0, 2, 1, 'c', 3, 'w', 'w', 'w'});
    Word(entries, 0);
    Bytes record;
    Word(record, 2);
    Word(record, 1);
    Word(record, 3);
    Word(record, static_cast<int32_t>(entries.size()));
    record.insert(record.end(), entries.begin(), entries.end());
    Word(record, 8);
    Text(record, "main");
    Bytes pairs;
    Text(pairs, "server.tcp.access");
    Text(pairs, "+*");
    Word(record, 2);
    Word(record, 1);
    Word(record, static_cast<int32_t>(pairs.size()));
    record.insert(record.end(), pairs.begin(), pairs.end());
    corpus.Add("PrefRecordFuzz", "values-and-pairs", record);
    corpus.Add("PrefRecordFuzz", "cut", Bytes(record.begin(), record.begin() + 40));
}

}  // namespace

void WriteErrorPrefSeeds(SeedCorpus& corpus) {
    ErrorFiles(corpus);
    HostTexts(corpus);
    PrefRecords(corpus);
}
