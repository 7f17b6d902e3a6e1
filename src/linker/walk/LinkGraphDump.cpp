/*
 * Writes the link graph as DOT text. PrintGraphvizInput lets one call at a time into RunDump,
 * which reads the switches once, walks the buckets, and collects node and edge lines in two sorted
 * sets before writing them. Dump decides what is drawn and formats it; nodes and edges fit
 * together because both build their names from the same link object addresses.
 */
#include "linker/walk/LinkGraphDump.h"

#include <atomic>
#include <cstdio>
#include <set>
#include <string>

#include "context/app/ZBContext.h"
#include "context/target/ContextLink.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/HeapLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "platform/PlatformFiles.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/LinkGraphDump";
constexpr char kDefaultPath[] = "/tmp/graph.txt";
// A Pascal string: 0x13 is 19, the length of the key, and has to change with it.
constexpr unsigned char kPathKey[] = "\x13" "LinkerGraphToolPath";
constexpr uint32_t kProjectType = FourCharCode("ZBPJ");

struct Switches {
    bool showMissingObjs, clusterVILinkObjs, clusterUDClassLibraries, showPointerValue, showLinkObjType,
        showLinkObjContext, showVIObjVIIdent, showAPIObjVIIdent, showLinkRefType, showAliases, showLinkObjPath,
        showLinkObjFlags, svgViewerHack, showNonLinkObjPointers, showOMUDClassInflation;
};

bool ReadSwitch(char const* key) {
    // A key that is not set reads as off, so a plain dump shows little more than names, edges and
    // colours.
    return CfgGetBool(key, false);
}

Switches ReadSwitches() {
    // Filled by position: the keys must stay in the order in which the struct declares its
    // members, or a switch silently takes the value of another.
    return Switches{ReadSwitch("LinkerGraphToolShowMissingObjs"),
                    ReadSwitch("LinkerGraphToolClusterVILinkObjs"),
                    ReadSwitch("LinkerGraphToolClusterUDClassLibraries"),
                    ReadSwitch("LinkerGraphToolShowShowPointerValue"),
                    ReadSwitch("LinkerGraphToolShowLinkObjType"),
                    ReadSwitch("LinkerGraphToolShowLinkObjContext"),
                    ReadSwitch("LinkerGraphToolShowVIObjVIIdent"),
                    ReadSwitch("LinkerGraphToolShowAPIObjVIIdent"),
                    ReadSwitch("LinkerGraphToolShowLinkRefType"),
                    ReadSwitch("LinkerGraphToolShowAliases"),
                    ReadSwitch("LinkerGraphToolShowLinkObjPath"),
                    ReadSwitch("LinkerGraphToolShowLinkObjFlags"),
                    ReadSwitch("LinkerGraphToolSVGViewerHack"),
                    ReadSwitch("LinkerGraphToolShowNonLinkObjPointers"),
                    ReadSwitch("LinkerGraphToolShowOMUDClassInflation")};
}

std::string Hex(void const* address) {
    char text[2 * sizeof(void*) + 1];
    // Padded to full width, so 0x7f10 prints as 0000000000007f10 on a 64-bit host. Equal width
    // also makes the text order of the node lines the order of addresses.
    std::snprintf(text, sizeof text, "%0*llx", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

std::string PText(unsigned char const* p) {
    // The first byte is the length; a null name gives an empty text.
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

std::string TypeCode(uint32_t code) {
    std::string text;
    // Highest byte first: 0x41424344 becomes "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((code >> shift) & 0xFF);
    return text;
}

// Backslashes of the text written as slashes.
std::string PathText(Path_t** path) {
    std::string s = PathTextString(path);
    // A backslash starts an escape in a DOT label, so a path must not bring its own.
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

class Dump {
public:
    explicit Dump(Switches const& s) : m_s(s) {}

    // RunDump asks this for both ends of a reference too, so an object refused here also loses its
    // edges.
    bool Drawn(LinkObj* o) const {
        if (!o)
            return false;
        uint32_t const type = o->GetType();
        // With clustering on, data spaces and heaps get no node of their own.
        if (m_s.clusterVILinkObjs && (type == kLinkObjDataSpace || type == kLinkObjHeap))
            return false;
        // An object without references in either direction would only be a loose node.
        if (o->GetRefs().Size() == 0 && o->GetRefdBy().Size() == 0)
            return false;
        // An alias stands for another link object. It is settled here by its switch alone, before
        // the context is looked at.
        if (o->GetRealLinkObj() != o)
            return m_s.showAliases;
        // Projects and libraries are drawn even when their context is private; other objects of a
        // private context are hidden, and those without a context are drawn.
        if (type == kProjectType || type == kLinkObjLibrary)
            return true;
        ZBContext const* context = o->Identity().GetContext();
        return !context || !(context->ConceptionFlags() & ZBContext::kConceptionPrivate);
    }

    std::string NodeLine(LinkObj* o) const {
        // The "x" keeps the name a valid DOT identifier even when the address starts with a digit.
        // The "z" name in angle brackets is a port, the field of the record that edges attach to.
        std::string line = "x" + Hex(o) + " [label=\"{ <z" + Hex(o) + ">" + Label(o);
        if (o->GetType() == kLinkObjVI && m_s.clusterVILinkObjs && m_s.showAliases) {
            auto* vi = static_cast<VILinkObj*>(o);
            // Extra fields give the data space and the heap ports inside the VI's node, named by
            // their own addresses.
            if (LinkObj* ds = vi->DataSpaceLinkObj())
                line += "|<z" + Hex(ds) + ">DS";
            if (LinkObj* fp = vi->HeapObj())
                line += "|<z" + Hex(fp) + ">FP";
        }
        line += " }\"" + Colour(o->GetDynFlags());
        if (!m_s.svgViewerHack)
            line += ", fontname=Helvetica, fontsize=10";
        return line + "];\n";
    }

    // Both ends must be resolved, since they are used without a check; RunDump passes only such
    // references.
    std::string EdgeLine(LinkRef* r) const {
        LinkObj* const from = r->GetRefer();
        LinkObj* const to = r->GetRefee();
        std::string attrs = "[";
        bool const consents = r->ConsentsToPurgeRefee();
        bool const sameContext = from->Identity().GetContext() == to->Identity().GetContext();
        // Within one context the edge is slateblue1 when the reference consents to the purge of
        // its refee and black when not; across contexts it is orange or darkorange.
        attrs += consents ? (sameContext ? "color=slateblue1" : "color=orange")
                          : (sameContext ? "color=black" : "color=darkorange");
        if (m_s.showLinkRefType)
            attrs += ",label=\"" + TypeCode(r->GetType()) + "\"";
        attrs += "]";
        return End(from) + " -> " + End(to) + " " + attrs + ";\n";
    }

private:
    std::string End(LinkObj* o) const {
        bool const clustered = m_s.clusterVILinkObjs || m_s.clusterUDClassLibraries;
        // With aliases hidden or clustering on, the edge goes to the node of the real object,
        // while the port keeps the address of the object itself.
        LinkObj* const node = !m_s.showAliases || clustered ? o->GetRealLinkObj() : o;
        return "x" + Hex(node) + ":z" + Hex(o);
    }

    static std::string Colour(uint64_t flags) {
        // The states rank: removal in progress wins over removal needed, and being on the close or
        // purge list only changes the shade of the remaining cases.
        bool const listed = (flags & (kLinkObjOnCloseList | kLinkObjOnPurgeList)) != 0;
        if (flags & kLinkObjRemoving)
            return ", color=crimson";
        if (flags & kLinkObjNeedsRemove)
            return listed ? ", color=red" : ", color=pink";
        return listed ? ", color=goldenrod1" : ", color=gray77";
    }

    // The address behind a VI, heap or data-space object, with its caption.
    static bool Behind(LinkObj* o, std::string* text) {
        switch (o->GetType()) {
            case kLinkObjVI:
                *text = "VI*: " + Hex(static_cast<VILinkObj*>(o)->GetVI());
                return true;
            case kLinkObjHeap:
                *text = "Heap: " + Hex(static_cast<HeapLinkObj*>(o)->GetHeap());
                return true;
            case kLinkObjDataSpace:
                *text = "DS: " + Hex(static_cast<DSLinkObj*>(o)->GetDataSpace());
                return true;
            default:
                return false;
        }
    }

    std::string Label(LinkObj* o) const {
        if (!o)
            return "NULL";
        std::string label = PText(o->Name());
        LinkObj* const real = o->GetRealLinkObj();
        // The name comes from the VI behind the real object, so an alias shows the VI it stands
        // for. The doubled backslash leaves a \n in the file, which dot turns into a line break.
        if (m_s.showVIObjVIIdent && real && real->GetType() == kLinkObjVI)
            if (VirtualInstrument* vi = static_cast<VILinkObj*>(real)->GetVI())
                label += "\\n vi name: " + PText(vi->Identity().GetQualifiedPName());
        if (m_s.showLinkObjType)
            label += "\\n[" + TypeCode(o->GetType()) + "]";
        std::string behind;
        // Behind runs only when its switch is on, and objects of other kinds add nothing. With
        // both switches on, the two addresses share one line, parted by a comma.
        bool const showBehind = m_s.showNonLinkObjPointers && Behind(o, &behind);
        if (m_s.showPointerValue || showBehind) {
            label += "\\n";
            if (m_s.showPointerValue)
                label += "ID: " + Hex(o) + (showBehind ? ", " : "");
            if (showBehind)
                label += behind;
        }
        if (m_s.showLinkObjFlags) {
            char flags[48];
            // The 64 flag bits print in two halves, the upper one without padding: 0x100000020
            // shows as "0x1 00000020".
            std::snprintf(flags, sizeof flags, "\\nLOF: 0x%x %08x", static_cast<unsigned>(o->GetDynFlags() >> 32),
                          static_cast<unsigned>(o->GetDynFlags() & 0xFFFFFFFFu));
            label += flags;
        }
        // The path is asked only of savable objects; an empty one shows as Unsaved.
        if (m_s.showLinkObjPath && o->InheritsFrom(kLinkObjSavable)) {
            std::string const path = PathText(o->GetPath());
            label += path.empty() ? "\\npath: Unsaved" : "\\npath: " + path;
        }
        if (m_s.showLinkObjContext) {
            ZBContext const* context = o->Identity().GetContext();
            label += "\\nctx: " + PText(ZBContextName(context));
            if (m_s.showPointerValue)
                label += " " + Hex(context);
        }
        return label;
    }

    Switches m_s;
};

std::string DumpPath() {
    AutoPath path(FEmptyPath(nullptr));
    // A missing key, a failed read or a value that is not a path all end at the default below.
    if (path.Get() && CfgGetDefault(kCfgPath, kPathKey, path.Var()) == mgNoErr && FIsAPath(path.Get())) {
        std::string const text = PathText(path.Get());
        if (!text.empty())
            return text;
    }
    return kDefaultPath;
}

void WriteText(PlatformFile* file, std::string const& text) {
    PlatformFileWrite(file, text.data(), text.size());
}

void RunDump() {
    // Tested before the file is opened, so a skipped dump leaves an earlier file untouched.
    if (ReadSwitch("LinkerGraphToolSkipDrawing") || !gBuckets)
        return;
    std::string const path = DumpPath();
    PlatformFile* file = nullptr;
    if (PlatformFileOpenNoFollow(path.c_str(), &file) != 0 || !file) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Could not open graphviz file at path: " << path.c_str();
        return;
    }
    Dump const dump(ReadSwitches());
    // The sets give a stable order for comparing two dumps, and equal lines merge: two references
    // with the same ends and attributes appear as one edge.
    std::set<std::string> nodes;
    std::set<std::string> edges;
    for (int32_t b = 0; b < kLinkBucketCount; ++b) {
        for (LinkObj* o : gBuckets[b].objects)
            if (dump.Drawn(o))
                nodes.insert(dump.NodeLine(o));
        // Drawn refuses null, which drops unresolved references before EdgeLine uses their ends.
        for (LinkRef* r : gBuckets[b].refs)
            if (r && dump.Drawn(r->GetRefer()) && dump.Drawn(r->GetRefee()))
                edges.insert(dump.EdgeLine(r));
    }
    // The record shape is what gives the braces and ports in the labels their meaning.
    WriteText(file, "digraph G {\noverlap=false;\nnode [shape=record];\n");
    for (std::string const& line : nodes)
        WriteText(file, line);
    for (std::string const& line : edges)
        WriteText(file, line);
    WriteText(file, "}");
    PlatformFileClose(file);
}

std::atomic<int32_t> gAlreadyDoingGraphvizPrinting{0};

}  // namespace

void PrintGraphvizInput(void) {
    // fetch_add returns the count before the call, so only the call that finds 0 dumps. One that
    // arrives meanwhile sees 1 or more and returns without waiting, and each call takes back its
    // own increment.
    if (gAlreadyDoingGraphvizPrinting.fetch_add(1) == 0)
        RunDump();
    gAlreadyDoingGraphvizPrinting.fetch_sub(1);
}
