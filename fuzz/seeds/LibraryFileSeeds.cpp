// Seeds of the library text reader: libraries with and without a signature
// trailer, line ends of every kind after it, and the properties the reader
// asks for.
#include <string>

#include "SeedCorpus.h"
#include "manager/text/MD5.h"

namespace {

std::string Library(std::string const& properties) {
    return "<?xml version='1.0'?>\n<Library Type='Library' ZBVersion='8208001'>\n" + properties +
           "<Item Name='a.vi' Type='VI' URL='a.vi'/>\n</Library>\n";
}

std::string Signed(std::string const& text) {
    std::string stripped;
    for (char c : text)
        if (c != '\r' && c != '\n')
            stripped += c;
    unsigned char digest[16];
    ComputeMD5(stripped.data(), static_cast<uint32_t>(stripped.size()), digest);
    static char const kHex[] = "0123456789abcdef";
    std::string out = text + "<?sig ";
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out + ">";
}

}  // namespace

void WriteLibraryFileSeeds(SeedCorpus& corpus) {
    char const* const target = "LibraryTextFuzz";
    std::string const locked =
        Library("<Property Name='QL.Lib.Locked' Type='Str'>0123456789abcdef0123456789abcdef</Property>\n");
    corpus.Add(target, "plain", BytesOf(Library("")));
    corpus.Add(target, "signed", BytesOf(Signed(locked)));
    corpus.Add(target, "signed-crlf", BytesOf(Signed(locked) + "\r\n\n"));
    corpus.Add(target, "unlocked", BytesOf(Library("<Property Name='QL.Lib.Locked' Type='Str'>lo</Property>")));
    corpus.Add(target, "nested",
               BytesOf(Library("<Property Name='QL.Lib.ContainingLib' Type='Str'>A:B</Property>"
                               "<Property Name='n' Type='Bin'>AAAABA==</Property>")));
    // A property of every type the writer names, on the library and on an item under it.
    std::string const typed = "<Property Name='s' Type='Str'> &lt;&amp;&gt; </Property>"
                              "<Property Name='i' Type='Int'>-5</Property>"
                              "<Property Name='u' Type='UInt'>4000000000</Property>"
                              "<Property Name='d' Type='Dbl'>0.1</Property>"
                              "<Property Name='b' Type='Bool'>true</Property>"
                              "<Property Name='bin' Type='Bin'>AAH+PA==</Property>"
                              "<Property Name='x' Type='Xml'><e a='1'>t</e></Property>"
                              "<Property Name='r' Type='Ref'>/a.vi</Property>"
                              "<Property Name='p' Type='Path'>/c/p/x.vi</Property>";
    corpus.Add(target, "every-type",
               BytesOf(Library(typed + "<Item Name='F' Type='Folder'>" + typed + "</Item>")));

    char const* const load = "LibraryLoadFuzz";
    corpus.Add(load, "plain", BytesOf(Library("")));
    corpus.Add(load, "tree",
               BytesOf(Library("<Item Name='F' Type='Folder'><Item Name='b.vi' Type='VI' URL='sub/b.vi'>"
                               "<Property Name='QL.LibItem.Scope' Type='Int'>2</Property></Item></Item>"
                               "<Item Name='P' Type='Property Folder'/><Item Name='d.txt' Type='Document' "
                               "URL='../d.txt'/><Item Name='s.zbl' Type='Library' URL='s.zbl'/>")));
    corpus.Add(load, "twice", BytesOf(Library("<Item Name='a.vi' Type='VI' URL='a.vi'/>")));
    // Documents of other kinds, members above every folder, without a URL or listed twice.
    for (char const* kind : {"ZBClass", "Project"})
        corpus.Add(load, std::string("kind-") + kind,
                   BytesOf(std::string("<?xml version='1.0'?>\n<") + kind + " Type='" + kind +
                           "' ZBVersion='8208001'>\n<Item Name='a.vi' Type='VI' URL='a.vi'/>\n</" + kind + ">\n"));
    corpus.Add(load, "above-root", BytesOf(Library("<Item Name='x.vi' Type='VI' URL='../../../../../x.vi'/>")));
    corpus.Add(load, "no-url", BytesOf(Library("<Item Name='n.vi' Type='VI'/>")));
    corpus.Add(load, "folders-twice",
               BytesOf(Library("<Item Name='F' Type='Folder'><Item Name='b.vi' Type='VI' URL='b.vi'/></Item>"
                               "<Item Name='F' Type='Folder'><Item Name='b.vi' Type='VI' URL='b.vi'/></Item>"
                               "<Item Name='T' Type='Document' URL='t.txt'/><Item Name='T' Type='Document' URL='t.txt'/>")));
    // Text that does not parse, no version, items of no file (an I/O server's, named by its type's ID),
    // and the library listing itself.
    corpus.Add(load, "no-file",
               BytesOf(Library("<Item Name='s' Type='{55B66CBD-2EE0-4017-A920-B3C7C4DB3621}'/>"
                               "<Item Name='F' Type='Folder'><Item Name='s' Type='{55B66CBD-2EE0-4017-A920-"
                               "B3C7C4DB3621}'/></Item>")));
    corpus.Add(load, "broken", BytesOf("<?xml version='1.0'?>\n<Library Type='Library' ZBVersion='8208001'>\n"));
    corpus.Add(load, "no-version", BytesOf("<Library Type='Library'><Item Name='a.vi' Type='VI' URL='a.vi'/></Library>"));
    corpus.Add(load, "lists-itself", BytesOf(Library("<Item Name='lib.zbl' Type='Library' URL='lib.zbl'/>")));
    corpus.Add(load, "nested",
               BytesOf(Library("<Property Name='QL.Lib.ContainingLib' Type='Str'>A</Property>"
                               "<Property Name='QL.Lib.ContainingLibPath' Type='Str'>A.zbl</Property>")));
}
