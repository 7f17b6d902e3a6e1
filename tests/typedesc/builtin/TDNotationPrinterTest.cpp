// The notation printer over descriptors built through their handles: every
// kind the built-in table uses, the notes of parts without a form, the
// broken lines of long entries and the debug dump.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/builtin/TDNotationPrinter.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDBlockHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TDUnits.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/numeric/TDNumeric.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/refnum/TDSimpleRefnumKinds.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/RefnumTestKinds.h"

namespace ZB_FILE_LOCAL {

// The descriptor is built by a function, so it comes into being when its case is reached and not
// while the table is put together. exact is set to false in the cases whose text contains a
// "?(...)" note, the printer's mark for a part the notation has no form for.
struct Case {
    char const* what;
    std::function<TDR()> build;
    std::string text;
    bool exact = true;
};

// Checks the text and the exact flag of each case. Both are expectations, so one wrong case does
// not hide the ones after it, and what names the case in the output.
void ExpectPrints(std::vector<Case> const& cases) {
    for (Case const& c : cases) {
        TDR const td = c.build();
        TDNotationPrinter const printer(td);
        EXPECT_EQ(printer.Text(), c.text) << c.what;
        EXPECT_EQ(printer.IsExact(), c.exact) << c.what;
    }
}

// A cluster of the elements, interned, named when a name is given.
TDR ClusterOf(std::initializer_list<TDR> elts, char const* name = nullptr) {
    // TDW types are open descriptors that can still be changed. The elements are appended in the
    // order given, and converting to the TDR type at the end yields the finished cluster.
    TDWCluster w(U(name));
    for (TDR const& e : elts)
        w.AppendEltTD(e);
    return TDRCluster(w);
}

// The interned descriptor with a typedef attribute of the path.
TDR WithTypedef(TDR const& td, QualifiedNames const& path, uint32_t value = 0) {
    // The change is made on a writable copy, so the descriptor passed in keeps its own form. A
    // value other than 0 shows up in the printed text as a note.
    TDW w(td);
    w.SetTypedef(TDRTypedef(path, value));
    return TDR(w);
}

TDREnum EnumOf(std::initializer_list<char const*> items) {
    return Items(items);
}

// The pairs go in as written, without sorting. The "codes in order" case depends on this: it
// passes 6, -2, 2 and expects -2, 2, 6 in the text.
TDRUnits UnitsOf(std::initializer_list<TDUnitPair> pairs) {
    TDWUnits w;
    for (TDUnitPair const& p : pairs)
        w << p;
    return TDRUnits(w);
}

// The string-family descriptor of the kind, unbounded and named.
template <class Handle>
TDR Named(char const* name) {
    // The unbounded size is what keeps the text free of a number: such a string prints as String,
    // while one built with 12 prints as String(12).
    return Handle(U(name), kTDUnboundedSize);
}

// The temporary pointer holds the new object until the whole expression is done, by which time the
// returned TDR has been built from the checked-in descriptor. Callers pass a fresh object and must
// not use or delete it afterwards.
TDR Interned(TDImp* fresh) {
    return TDR(CheckInTD(TDImpPtr(fresh).get()), 1);
}

// An empty descriptor prints as the word null. A name of a single space is still printed, which
// keeps it apart from no name at all. Quotes and backslashes inside a name get a backslash in
// front, so the closing quote can always be found.
TEST(TDNotationPrinterTest, ScalarKindsByName) {
    ExpectPrints({
        {"void", [] { return TDRVoid(); }, "Void"},
        {"int8", [] { return TDRInt8(); }, "Int8"},
        {"int16", [] { return TDRInt16(); }, "Int16"},
        {"int32", [] { return TDRInt32(); }, "Int32"},
        {"int64", [] { return TDRInt64(); }, "Int64"},
        {"uint8", [] { return TDRUInt8(); }, "UInt8"},
        {"uint16", [] { return TDRUInt16(); }, "UInt16"},
        {"uint32", [] { return TDRUInt32(); }, "UInt32"},
        {"uint64", [] { return TDRUInt64(); }, "UInt64"},
        {"float32", [] { return TDRFloat32(); }, "Float32"},
        {"float64", [] { return TDRFloat64(); }, "Float64"},
        {"floatext", [] { return TDRFloatExt(); }, "FloatExt"},
        {"complex64", [] { return TDRComplex64(); }, "Complex64"},
        {"complex128", [] { return TDRComplex128(); }, "Complex128"},
        {"complexext", [] { return TDRComplexExt(); }, "ComplexExt"},
        {"boolean", [] { return TDRBoolean(); }, "Boolean"},
        {"cstr", [] { return TDRCStr(); }, "CStr"},
        {"pstr", [] { return TDRPStr(); }, "PStr"},
        {"variant", [] { return TDRZBVariant(); }, "Variant"},
        {"ole variant", [] { return TDROleVariant(); }, "OleVariant"},
        {"timestamp", [] { return TDRTimestamp(); }, "Timestamp"},
        {"digital table", [] { return TDRDigitalTable(); }, "DigitalTable"},
        {"digital waveform", [] { return TDRDigitalWaveform(); }, "DigitalWaveform"},
        {"dynamic", [] { return TDRRapidelDynamic(); }, "Dynamic"},
        {"null", [] { return TDR(); }, "null"},
        {"named", [] { return TDRInt32(U("code")); }, "Int32 \"code\""},
        {"one space", [] { return TDRUInt16(U(" ")); }, "UInt16 \" \""},
        {"named timestamp", [] { return TDRTimestamp(U("t0")); }, "Timestamp \"t0\""},
        {"quote and backslash", [] { return TDRBoolean(U("a\"b\\c")); }, "Boolean \"a\\\"b\\\\c\""},
    });
}

// In the fixed path's size the top bit marks the size as fixed and the remaining bits hold the 7.
// The number is printed as usual, but the mark becomes a note and the text is no longer exact. The
// bounded string has no such bit, so String(12) is exact.
TEST(TDNotationPrinterTest, StringsPathsAndPicturesWithTheirSizes) {
    ExpectPrints({
        {"string", [] { return TDRString(); }, "String"},
        {"path", [] { return TDRPath(); }, "Path"},
        {"pict", [] { return TDRPict(); }, "Pict"},
        {"substring", [] { return TDRSubString(); }, "SubString"},
        {"named string", [] { return Named<TDRString>("source"); }, "String \"source\""},
        {"bounded string", [] { return TDRString(U("s"), 12); }, "String(12) \"s\""},
        {"fixed path", [] { return TDRPath(0x80000000u | 7); }, "Path(7) ?(fixed)", false},
    });
}

// The word enum or units comes before the name, and the list after it. One empty item prints as
// {""} and no items as {}, so the two stay distinct. Items are escaped in the same way as names.
TEST(TDNotationPrinterTest, EnumsAndUnitsWithTheirItemsAndPairs) {
    ExpectPrints({
        {"enum", [] { return TDRUInt16(EnumOf({"start", "end", "current"}), U("pos mode")); },
         "UInt16 enum \"pos mode\" {\"start\", \"end\", \"current\"}"},
        {"empty item", [] { return TDRUInt8(EnumOf({""}), nullptr); }, "UInt8 enum {\"\"}"},
        {"wide enum", [] { return TDRUInt32(EnumOf({"a\"", "b"}), nullptr); }, "UInt32 enum {\"a\\\"\", \"b\"}"},
        {"no items", [] { return TDRUInt16(EnumOf({}), nullptr); }, "UInt16 enum {}"},
        {"units", [] { return TDRFloatExt(UnitsOf({{2, -1}, {3, 2}, {4, 1}}), nullptr); },
         "FloatExt units {(2, -1), (3, 2), (4, 1)}"},
        {"named units", [] { return TDRFloat64(UnitsOf({{7, -1}}), U("n")); }, "Float64 units \"n\" {(7, -1)}"},
        {"codes in order", [] { return TDRFloatExt(UnitsOf({{6, -1}, {-2, 3}, {2, 1}}), nullptr); },
         "FloatExt units {(-2, 3), (2, 1), (6, -1)}"},
    });
}

// A name stands directly after its kind and before "of" or the braces, so in nested types each
// name stays with its own level. A typedef is written in front of the descriptor it belongs to,
// also when that is the element of an array.
TEST(TDNotationPrinterTest, ClustersArraysAndTypedefsNestInOrder) {
    ExpectPrints({
        {"empty cluster", [] { return TDRCluster(); }, "Cluster {}"},
        {"error cluster",
         [] { return ClusterOf({TDRBoolean(U("status")), TDRInt32(U("code")), Named<TDRString>("source")}, "error IO"); },
         "Cluster \"error IO\" {Boolean \"status\", Int32 \"code\", String \"source\"}"},
        {"array", [] { return TDRArray(1, TDRVoid()); }, "Array(1) of Void"},
        {"named array of cluster",
         [] {
             // Both arrays are named here. The outer name has to come before "of Cluster" and the
             // inner one before "of Int16", which shows that the printer does not mix up the
             // levels.
             return TDRArray(1, ClusterOf({TDRUInt16(U("flags")), TDRArray(1, TDRInt16(), U("typedesc"))}),
                             U("termAry"));
         },
         "Array(1) \"termAry\" of Cluster {UInt16 \"flags\", Array(1) \"typedesc\" of Int16}"},
        {"two dimensions", [] { return TDRArray(2, TDRString()); }, "Array(2) of String"},
        {"no element", [] { return TDRArray(U("e")); }, "Array(1) \"e\" of null"},
        {"sub-array", [] { return TDRSubArray(1, TDRFloat64Waveform()); }, "SubArray(1) of Waveform of Float64"},
        {"fixed dimension",
         [] {
             TDWArray w(2, TDRInt32());
             // Index 1 is the second dimension. The first keeps its initial value, printed as
             // 0xFFFFFFFF, and the note lists both because a single one would not say which
             // dimension it means. The cast is needed as 0x80000005 does not fit a signed 32-bit
             // literal.
             w.SetDimSize(1, static_cast<int32_t>(0x80000005u));
             return TDR(w);
         },
         "Array(2) ?(dims 0xFFFFFFFF 0x80000005) of Int32", false},
        {"typedef cluster",
         [] {
             return WithTypedef(ClusterOf({TDRInt16(U("Horizontal")), TDRInt16(U("Vertical"))}, "Point"),
                                {"ZBPointTypeDef.ctl"});
         },
         "typedef [\"ZBPointTypeDef.ctl\"] of Cluster \"Point\" {Int16 \"Horizontal\", Int16 \"Vertical\"}"},
        {"typedef enum",
         [] {
             // The typedef path has two names here, and both are printed in the order in which
             // they were given.
             return TDRUInt32(EnumOf({"Invalid file", "Unknown type"}), U("type"),
                              TDRTypedef(QualifiedNames{"QL_FileType.zblib", "ZBFileType.ctl"}, 0));
         },
         "typedef [\"QL_FileType.zblib\", \"ZBFileType.ctl\"] of UInt32 enum \"type\" {\"Invalid file\", "
         "\"Unknown type\"}"},
        {"typedef element",
         [] { return TDRArray(1, WithTypedef(TDRVoid(), {"$"})); }, "Array(1) of typedef [\"$\"] of Void"},
        {"typedef value", [] { return WithTypedef(TDRInt32(), {"v.ctl"}, 3); },
         "typedef [\"v.ctl\"] ?(value 0x3) of Int32", false},
        {"block", [] { return TDRBlock(); }, "Block(0)"},
        {"sized block",
         [] {
             TDWBlock w(U("raw"));
             // The size has to be set on the writable block, before CheckIn turns it into the
             // finished descriptor.
             w.SetSize(4);
             return w.CheckIn();
         },
         "Block(4) \"raw\""},
        {"function", [] { return TDRFunction(); }, "Function {}"},
    });
}

// A class is printed for the user-defined tags, which appear as type 5. Their class arrives as a
// Pascal string: \007 is the length of "Channel", and a length of 0 prints as class null. In the
// sized tag the arguments are the size 16 and then the type 2, so the note says 0x10.
TEST(TDNotationPrinterTest, WaveformsAndTagsWithWhatTheyCarry) {
    ExpectPrints({
        {"waveform", [] { return TDRFloat64Waveform(); }, "Waveform of Float64"},
        {"int16 waveform", [] { return TDRInt16Waveform(U("w")); }, "Waveform \"w\" of Int16"},
        {"old waveform", [] { return TDROldFloat64Waveform(); }, "OldWaveform of Float64"},
        {"tag", [] { return TDRTag(0, nullptr); }, "Tag 0"},
        {"named tag", [] { return TDRTag(14, U("chan")); }, "Tag 14 \"chan\""},
        {"user-defined tag", [] { return TDRUserDefinedTag(P("\007Channel")); }, "Tag 5 class \"Channel\""},
        {"tag without class", [] { return TDRUserDefinedTag(P("\000")); }, "Tag 5 class null"},
        {"sized tag", [] { return TDRTag(16, 2, nullptr); }, "Tag 2 ?(size 0x10)", false},
    });
}

// Element types appear in braces, and a refnum without one prints its number alone. Class ids are
// written in decimal, so 0x4026 comes out as 16422. An empty strict type is left out, while an
// empty kind of a user-defined refnum is printed as "". A class code with its name has no form and
// becomes a note.
TEST(TDNotationPrinterTest, RefnumsWithTheirIdentities) {
    ExpectPrints({
        {"untyped", [] { return TDRGenericRefnum(); }, "Refnum 0"},
        {"byte stream", [] { return TDRByteStreamRefnum(); }, "Refnum 2"},
        {"device", [] { return TDRDeviceRefnum(); }, "Refnum 3"},
        {"occurrence", [] { return TDROccurrenceRefnum(); }, "Refnum 4"},
        {"tcp", [] { return TDRTCPNetConnRefnum(); }, "Refnum 5"},
        {"menu", [] { return TDRMenuRefnum(); }, "Refnum 9"},
        {"sharewire", [] { return TDRSharewireRefnum(); }, "Refnum 13"},
        {"udp", [] { return TDRUDPNetConnRefnum(); }, "Refnum 16"},
        {"irda", [] { return TDRIrdaNetConnRefnum(); }, "Refnum 19"},
        {"bluetooth", [] { return TDRBlueToothRefnum(); }, "Refnum 31"},
        {"value reference", [] { return TDRVarValRefnum(); }, "Refnum 32"},
        {"voxl file", [] { return TDRVOXLFileRefnum(); }, "Refnum 34"},
        {"datalog", [] { return TDRDataLogRefnum(TDRVoid()); }, "Refnum 1 {Void}"},
        {"named notifier", [] { return TDRNotifierRefnum(TDRString(), U("Notifier Refnum")); },
         "Refnum 17 \"Notifier Refnum\" {String}"},
        {"queue without type", [] { return TDRQueueRefnum(); }, "Refnum 18"},
        {"user event", [] { return TDRUserEventRefnum(Named<TDRString>("Text")); }, "Refnum 25 {String \"Text\"}"},
        {"fifo", [] { return TDRFIFORefnum(TDRString(), U("FIFO Refnum")); }, "Refnum 33 \"FIFO Refnum\" {String}"},
        {"object", [] { return TDRZBObjRefnum(1); }, "Refnum 8 class 1"},
        {"high class", [] { return TDRZBObjRefnum(0x4026); }, "Refnum 8 class 16422"},
        {"object with null strict type", [] { return TDRZBObjRefnum(1, TDRAny(), nullptr); }, "Refnum 8 class 1"},
        {"strict type", [] { return TDRZBObjRefnum(70, TDRUInt16(EnumOf({""}), nullptr), nullptr); },
         "Refnum 8 class 70 {UInt16 enum {\"\"}}"},
        {"named object", [] { return TDRZBObjRefnum(3, TDRAny(), U("Refnum")); }, "Refnum 8 \"Refnum\" class 3"},
        {"class name",
         [] { return TDRZBObjRefnum(3, TDRAny(), 0x58435443u, QualifiedNames{"Lib.zblib", "Thing"}, nullptr); },
         "Refnum 8 class 3 ?(class code 0x58435443 Lib.zblib Thing)", false},
        {"user-defined", [] { return TDRUserDefinedRefnum(); }, "Refnum 20 kind \"\" class \"Generic Thing\""},
        {"user-defined tag", [] { return TDRUserDefinedTagRefnum("VRQ", "VRQ"); }, "Refnum 21 kind \"VRQ\" class \"VRQ\""},
        {"acquisition driver", [] { return TDRSamplixRefnum("Channel"); },
         "Refnum 21 kind \"DIDOZ\" class \"Channel\""},
        {"tag flatten", [] { return TDRUserDefinedTagFlattenRefnum(); },
         "Refnum 29 kind \"\" class \"Generic Tag Thing\""},
    });
}

// The identity decides what a refnum shows, whatever class carries it: a
// session class of the I/O base is written as the class. Kinds whose
// identity the refnum class in use does not show, or whose identity class
// the printer does not know, are noted instead of reading back as the
// kind's default.
TEST(TDNotationPrinterTest, RefnumsShowWhatTheirIdentityHolds) {
    // TestRefnumImp carries an identity without being the usual refnum class for it. The first
    // case must therefore print exactly what the real VISA handle prints further down. The second
    // identity has no class, so nothing follows the number, and kind 30 has an identity the
    // printer cannot show.
    ExpectPrints({
        {"session class", [] { return Interned(new TestRefnumImp(TDIOOMIdKind::New(14, "Instr"))); },
         "Refnum 14 class \"Instr\""},
        {"no session class", [] { return Interned(new TestRefnumImp(TDIOOMIdKind::New(27, nullptr))); },
         "Refnum 27"},
        {"unknown identity", [] { return TDR(CheckInTD(TestRefnum(30, 5).get()), 1); }, "Refnum 30 ?(identity)",
         false},
        {"visa", [] { return TDR(TDRVisaRefnum()); }, "Refnum 14 class \"Instr\""},
        {"pictra", [] { return TDR(TDRPictraRefnum()); }, "Refnum 11 class \"PICTRA\""},
        {"ivi", [] { return TDR(TDRIVIRefnum()); }, "Refnum 15 class \"IVI\""},
    });
}

// Automation identities print only when they name no interface; .NET ones
// with their assembly, the core library by its word, and their class.
TEST(TDNotationPrinterTest, ForeignObjectIdentities) {
    // Held for the whole test, so the services are there for each descriptor built inside
    // ExpectPrints.
    EngineTDServices const services;
    CollectUnheldTypes();
    // One value serves for the three GUID arguments, as the printer shows none of them. The lambda
    // may capture it by reference because ExpectPrints calls the builders before this function
    // returns.
    _TDGUID const guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    ExpectPrints({
        {"automation without interface", [] { return TDRAutoRefnum(); }, "Refnum 7 interface null"},
        {"automation of an interface", [&guid] { return TDRAutoRefnum(1, guid, guid, guid, -1, -1, nullptr); },
         "Refnum 7 ?(identity)", false},
        {"default .NET", [] { return TDRDotNetRefnum(); }, "Refnum 24"},
        {".NET of an assembly",
         [] { return TDRDotNetRefnum("Lib, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", "N.T"); },
         "Refnum 24 assembly \"Lib, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null\" class \"N.T\""},
        {".NET of the core library",
         [] {
             // The full name of the core library is shortened to the word corelib, without version
             // or token. Another assembly, as in the case before, keeps its whole name.
             return TDRDotNetRefnum("mscorlib, Version=1.0.3300.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
                                    "System.Object");
         },
         "Refnum 24 assembly corelib class \"System.Object\""},
    });
}

// The note stands where the missing form would be, and what can still be said follows it, such as
// the name or the element type. A note on one element makes the whole text inexact: in the last
// case Int8 is printed normally, yet the cluster is not exact.
TEST(TDNotationPrinterTest, KindsWithoutAFormAreNotedWithTheirParts) {
    ExpectPrints({
        {"pointer to", [] { return TDRPtrTo(TDRInt32(), U("p")); }, "?(code 0x83) \"p\" of Int32", false},
        {"16-bit boolean", [] { return TDRBooleanU16(); }, "?(code 0x20)", false},
        {"interface", [] { return TDRIDispatch(); }, "?(code 0x84 kind 2)", false},
        {"aligned block", [] { return TDRAlignedBlock(TDBlockShape{8, 4}); }, "?(code 0x63)", false},
        {"function with terminals",
         [] {
             // A function with an element and flags is written with both in one note, and the
             // element list is still printed after it. The empty function without a name prints
             // without a note.
             TDWFunction w;
             w.AppendEltTD(TDRInt32());
             w.SetFlags(2);
             return TDR(w);
         },
         "Function ?(flags 0x2 terminals) {Int32}", false},
        {"named function", [] { return TDRFunction(U("f")); }, "Function \"f\" ?(named) {}", false},
        {"flags",
         [] {
             // The braces matter: with parentheses the line would declare a function named w
             // instead of a variable.
             TDW w{TDRInt32()};
             w.SetFlag8(1);
             return TDR(w);
         },
         "Int32 ?(flags 0x8)", false},
        {"noted element", [] { return ClusterOf({TDRBooleanU16(), TDRInt8()}); }, "Cluster {?(code 0x20), Int8}",
         false},
    });
}

// The same descriptor reached from the table, a copy or a private clone
// prints alike: the printer reads only what the descriptor holds.
TEST(TDNotationPrinterTest, PrivateAndInternedFormsPrintAlike) {
    TDR const interned = ClusterOf({TDRInt32(U(" ")), TDRUInt32(U(" "))});
    // The clone is a writable copy that is not checked in, so the two texts agree because of the
    // content and not because they come from the same object.
    TDW const clone(interned);
    EXPECT_EQ(TDNotationText(clone), TDNotationText(interned));
    EXPECT_EQ(TDNotationText(interned), "Cluster {Int32 \" \", UInt32 \" \"}");
    // The same cluster without names must print differently. This shows that the equality above
    // did not come from names being ignored.
    EXPECT_NE(TDNotationText(ClusterOf({TDRInt32(), TDRUInt32()})), TDNotationText(interned));
}

// Undoes the line breaking. A continuation line starts with a tab in place of the space after the
// comma, so "A," and "\tB" join to "A, B". A line that starts with anything else fails the check,
// since cutting its first character would lose text.
std::string Joined(std::vector<std::string> const& lines) {
    std::string text;
    for (std::string const& line : lines) {
        if (!text.empty()) {
            EXPECT_EQ(line.front(), '\t');
            text += ' ' + line.substr(1);
        } else {
            text = line;
        }
    }
    return text;
}

TEST(TDNotationPrinterTest, LongTextsBreakAfterListCommasOnly) {
    // Three of the four names contain a comma and a space, the same characters that separate list
    // members. A printer that looked for them in the finished text would break inside a name.
    TDR const td = ClusterOf({TDRInt32(U("a, b")), TDRInt32(U("c, d")), TDRInt32(U("e")), TDRInt32(U("f, g"))});
    TDNotationPrinter const printer(td);
    std::string const text = printer.Text();
    for (size_t width : {1, 20, 30, 40, 1000}) {
        std::vector<std::string> const lines = printer.Lines(width);
        EXPECT_EQ(Joined(lines), text) << width;
        // The last line is left out, because it ends the text with a brace and not with a comma.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i].back(), ',') << width;
            // Every break is between members: a line never ends inside a name.
            EXPECT_NE(lines[i].substr(lines[i].size() - 2), "a,") << width;
        }
    }
    EXPECT_EQ(printer.Lines(1000).size(), 1u);
    // At width 1 each separator is used: four members have three commas between them and so give
    // four lines. At 1000 the text fits on one.
    EXPECT_EQ(printer.Lines(1).size(), 4u);
    // The first line has 36 characters. Adding the third member would need another 11 and go past
    // 40, so the break comes before it.
    EXPECT_EQ(printer.Lines(40), (std::vector<std::string>{"Cluster {Int32 \"a, b\", Int32 \"c, d\",",
                                                            "\tInt32 \"e\", Int32 \"f, g\"}"}));
}

TEST(TDNotationPrinterTest, LinesOfNestedListsJoinBack) {
    TDR const inner = ClusterOf({TDRUInt32(), TDRUInt32(), TDRString()});
    // Neither names nor items contain a comma here, so each ", " found in a line is a place where
    // the printer could have broken it.
    TDR const td = ClusterOf({TDRInt32(), TDRUInt32(), TDRArray(1, inner), TDRUInt16(EnumOf({"x", "y"}), nullptr)});
    TDNotationPrinter const printer(td);
    // The range runs from a width nothing fits into to one more than the whole text needs, so both
    // ends and each width between them are covered.
    for (size_t width = 1; width <= printer.Text().size() + 1; ++width) {
        std::vector<std::string> const lines = printer.Lines(width);
        ASSERT_EQ(Joined(lines), printer.Text()) << width;
        for (size_t i = 0; i < lines.size(); ++i) {
            size_t const breakable = lines[i].find(", ");
            // A line longer than width has no break it could have taken.
            if (lines[i].size() > width) {
                EXPECT_EQ(breakable, std::string::npos) << width;
            }
        }
    }
}

TEST(TDNotationPrinterTest, DumpWritesOneReportPerLine) {
    TDWCluster w(U("big"));
    // Each member takes 23 characters with its separator, so the forty make over 900. That length
    // is meant to exceed one report, which the assertion on the count below confirms.
    for (int i = 0; i < 40; ++i)
        w.AppendEltTD(TDRUInt32(U("element name")));
    TDR const td(w);
    TDNotationPrinter const printer(td);
    // The capture starts after the descriptor and the printer exist, so it holds the reports of
    // the dump alone.
    CapturedReports reports;
    DumpTDNotation(td, "entry 114");
    std::vector<CapturedReport> const all = reports.all();
    ASSERT_GT(all.size(), 1u);
    std::vector<std::string> lines;
    for (CapturedReport const& r : all) {
        EXPECT_EQ(r.level, kDPrintf);
        // The text must stay below the stream's buffer size, or part of a line could be lost.
        EXPECT_LT(r.text.size(), static_cast<size_t>(DebugStream::kTextSize));
        lines.push_back(r.text);
    }
    // rfind with position 0 tests whether the text begins with the label. Only the first report is
    // checked for it and has it removed; the label is not part of the notation and would spoil the
    // joined text.
    ASSERT_EQ(lines.front().rfind("entry 114: ", 0), 0u);
    lines.front().erase(0, std::string("entry 114: ").size());
    EXPECT_EQ(Joined(lines), printer.Text());

    reports.clear();
    // Without a label the report holds the bare notation, with no colon in front, and a short type
    // takes one report.
    DumpTDNotation(TDRInt32(), nullptr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "Int32");
}

}  // namespace ZB_FILE_LOCAL
