// Seeds of the project XML reader: documents built item by item and written
// by the engine's own writer, and texts in the forms the writer never makes
// (other element names, "Label", captured markup, plug-in records, names and
// text beyond ASCII) and ones the reader refuses.
#include <string>

#include "SeedCorpus.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectXmlWriter.h"

namespace {

// Creates a labelled, typed item under a parent, the step from which Built assembles a whole
// project document. Built lets the engine's writer turn that document into text, and
// WriteProjectXmlSeeds adds it beside XML written by hand. An item's creating reference is
// released once the tree holds it, so the pointer returned here is borrowed and must not be used
// after the document is released. It is null if no item could be made.
CProjectDataItem* Add(CProjectData* doc, CProjectDataItem* parent, char16_t const* label, char16_t const* type) {
    CProjectDataItem* item = nullptr;
    if (doc->NewItem(kzbItem, &item) != S_OK)
        return nullptr;
    item->SetAttribute(u"Label", label);
    item->SetAttribute(u"Type", type);
    parent->AppendChild(item, nullptr);
    item->Release();
    return item;
}

// Returns an empty string if the root cannot be made or the writer fails; the "built" seed is then
// added with no bytes.
std::string Built() {
    auto* doc = new CProjectData;
    // Balanced by the Release at the end, which comes after the text has been copied out of the
    // sink.
    doc->AddRef();
    CProjectDataItem* root = nullptr;
    std::string text;
    if (doc->NewItem(kzbProject, &root) == S_OK) {
        doc->SetRoot(root);
        root->Release();
        root->SetAttribute(u"Type", u"Project");
        SetProjectVersionAttribute(root, gZBVersion);
        // The ampersand has to be escaped in the written XML.
        doc->SetPluginVersion(u"Plugin & Co", 3);
        CProjectDataItem* const folder = Add(doc, root, u"a/b", u"Folder");
        CProjectDataItem* const vi = Add(doc, folder, u"x.vi", u"VI");
        // Same label and folder as the item before, so only the type and the ID can tell the two
        // apart.
        Add(doc, folder, u"x.vi", u"Other");
        if (vi) {
            // Zero and 0xFE are not plain text, and the zero would end a C string, so the length
            // goes along as sizeof.
            unsigned char const bytes[] = {0, 1, 0xFE, '<'};
            vi->SetStringProperty(u"s", u" <&> ", 1);
            vi->SetIntegerProperty(u"i", -5, 1);
            // Above 2147483647, the largest signed 32-bit value, so it would turn negative if read
            // as one.
            vi->SetUnsignedIntegerProperty(u"u", 4000000000u, 1);
            vi->SetDoubleProperty(u"d", 0.1, 1);
            vi->SetBooleanProperty(u"b", 1, 1);
            vi->SetBinaryProperty(u"bin", sizeof bytes, bytes, 1);
            vi->SetXmlProperty(u"x", u"<e a=\"1\">t</e>", 1);
            // The value is the folder's ID as text, which makes the property point at another item
            // of the same document.
            vi->SetRefProperty(u"r", folder->ID().toString().c_str(), 1);
            vi->SetAttribute(u"URL", u"/c/p/x.vi");
        }
        ProjectStringSink sink;
        if (WriteProjectDocument(*doc, sink) == S_OK)
            text = sink.text();
    }
    doc->Release();
    return text;
}

}  // namespace

void WriteProjectXmlSeeds(SeedCorpus& corpus) {
    char const* const target = "ProjectXmlReaderFuzz";
    corpus.Add(target, "built", BytesOf(Built()));
    corpus.Add(target, "library", BytesOf("<Library Type='Library'><Item Label='a' Type='VI' ID="
                                          "'{01234567-89AB-CDEF-0123-456789ABCDEF}'/><UDClass/></Library>"));
    // The Xml property holds an element with an escaped quote, a comment and a CDATA section whose
    // "<d>" is text, not a tag.
    corpus.Add(target, "captured", BytesOf("<qldna:ProjectFile><Item Name='a' Type='VI'><Property Name='x' "
                                           "Type='Xml'><a b='&quot;'/><!-- c --><![CDATA[<d>]]></Property>"
                                           "</Item></qldna:ProjectFile>"));
    corpus.Add(target, "plugins", BytesOf("<Project><Plugin Name='p' Version='-1'/><Odd>t<Property Name='n' "
                                          "Type='Integer'>7</Property></Odd></Project>"));
    // The bytes are UTF-8, and the four-byte character needs two char16_t units. A hex escape
    // swallows every hex digit after it, so the letter following one must not be a to f, as with
    // the 'm' and 'v' here.
    corpus.Add(target, "beyond-ascii", BytesOf("<Project><Item Label='\xC3\xB1' Type='VI' n\xC3\xA4me='\xF0\x9F\x98\x80'>"
                                               "<Property Name='na\xC3\xAFve' Type='String'>\xF0\x9F\x98\x80</Property>"
                                               "</Item></Project>"));
    // Both items carry one ID under different labels.
    corpus.Add(target, "duplicate-id", BytesOf("<Project><Item Label='a' Type='VI' ID='{01234567-89AB-CDEF-0123-"
                                               "456789ABCDEF}'/><Item Label='b' Type='VI' ID='{01234567-89AB-CDEF-"
                                               "0123-456789ABCDEF}'/></Project>"));
    struct Refused {
        char const* name;
        char const* text;
    } const refused[] = {
        {"unlabelled", "<Project><Item Type='VI'/></Project>"},
        {"nameless-property", "<Project><Property Type='Integer'>1</Property></Project>"},
        {"plugin-no-version", "<Project><Plugin Name='p'/></Project>"},
        {"plugin-bad-version", "<Project><Plugin Name='p' Version='x'/></Project>"},
        {"markup-in-value", "<Project><Property Name='n' Type='Integer'><b/></Property></Project>"},
        {"unclosed", "<Project><Item Label='a' Type='Folder'><Item Label='b' Type='VI'>"},
    };
    for (Refused const& r : refused)
        corpus.Add(target, r.name, BytesOf(r.text));
    // The 70 items stay open, as do the two in "unclosed"; here the depth is what sets the text
    // apart.
    std::string deep = "<Project>";
    for (int i = 0; i < 70; ++i)
        deep += "<Item Label='f' Type='Folder'>";
    corpus.Add(target, "too-deep", BytesOf(deep));
}
