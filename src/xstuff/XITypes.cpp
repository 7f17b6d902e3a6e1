/*
 * Builds the type descriptors of the interface values and frees the engine memory they hold.
 * RecordTDR walks the tuple from a record's Members() and lets overload resolution pick an EltTDW
 * for each member; a member type with its own GetTDR is described through it, so nested records
 * and arrays recurse. The GetTDR definitions live here, so the explicit instantiations and macro
 * lines decide which types can be linked.
 */
#include "xstuff/XITypes.h"

#include "data/variant/ZbVariant.h"
#include "diagram/calls/VIServerNodeHooks.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

// The built-in entry of the object reference type of class "Terminal".
constexpr int32_t kTerminalRefEntry = 159;

// A new writable descriptor of one record element.
TDW EltTDW(xiBoolean) {
    return TDWBoolean(static_cast<unsigned char const*>(nullptr));
}
TDW EltTDW(uint16_t) {
    return TDWUInt16();
}
TDW EltTDW(int32_t) {
    return TDWInt32();
}
TDW EltTDW(xiString) {
    return TDWString(nullptr, kTDUnboundedSize);
}
TDW EltTDW(xiPathHandle) {
    return TDWPath(nullptr, kTDUnboundedSize);
}
TDW EltTDW(xiPicture) {
    return TDWPict(nullptr, kTDUnboundedSize);
}
TDW EltTDW(xiVariant) {
    return TDWZBVariant(static_cast<unsigned char const*>(nullptr));
}
// Overloads see just the C++ type, so each refnum member of a record is described as a Terminal
// reference.
TDW EltTDW(xiRefnum) {
    return TDW(GetBuiltInTD(kTerminalRefEntry));
}
template <class Nested>
    requires requires { Nested::GetTDR(); }
TDW EltTDW(Nested const&) {
    return TDW(Nested::GetTDR());
}

template <class Record>
TDR RecordTDR() {
    // Elements are appended in Members() order, left to right through the comma fold below, so
    // that order fixes the cluster's layout.
    TDWCluster cluster(nullptr);
    // Its values do not matter; the sample exists to give each member a type for choosing the
    // overload.
    Record const sample{};
    std::apply([&cluster](auto const&... member) { (void)(((cluster << EltTDW(member)), ...)); },
               sample.Members());
    return TDR(cluster);
}

}  // namespace

template <class Items>
TDR xiEnumOf<Items>::GetTDR() {
    TDWEnum items;
    // A name's position in kItems is its position in the enumeration, so moving one changes its
    // number.
    for (char const* item : Items::kItems)
        items << item;
    return TDRUInt32(TDREnum(items), reinterpret_cast<unsigned char const*>(Items::kName));
}

template struct xiEnumOf<xiClickTypeItems>;
template struct xiEnumOf<xiToolItems>;
template struct xiEnumOf<xiTermDirectionItems>;

template <class Elem>
TDR xiArrayOf<Elem>::GetEltTDR() {
    // Strings and paths are plain handles with no GetTDR to call.
    if constexpr (std::is_same_v<Elem, xiString>)
        return TDRString(nullptr, kTDUnboundedSize);
    else if constexpr (std::is_same_v<Elem, xiPathHandle>)
        return TDRPath(nullptr, kTDUnboundedSize);
    else
        return Elem::GetTDR();
}

template <class Elem>
TDR xiArrayOf<Elem>::GetTDR() {
    return TDRArray(1, GetEltTDR(), nullptr);
}

// Each element type used in an array needs a line here, or its GetTDR and GetEltTDR stay undefined
// at link time.
template struct xiArrayOf<xiString>;
template struct xiArrayOf<xiPathHandle>;
template struct xiArrayOf<xiTermType>;
template struct xiArrayOf<xiError2>;
template struct xiArrayOf<xiError3>;
template struct xiArrayOf<xiTermRef>;
template struct xiArrayOf<xiTerm>;
template struct xiArrayOf<xiTerm2>;
template struct xiArrayOf<xiTerm3>;
template struct xiArrayOf<xiDiff>;
template struct xiArrayOf<xiMenuItem>;
template struct xiArrayOf<xiMenuItem2>;
template struct xiArrayOf<xiMenuItem3>;
template struct xiArrayOf<xiAutotoolRegion>;

#define ZB_XI_RECORD_TDR(Record)    \
    TDR Record::GetTDR() {          \
        return RecordTDR<Record>(); \
    }
ZB_XI_RECORD_TDR(xiLibVersion)
ZB_XI_RECORD_TDR(xiBounds)
ZB_XI_RECORD_TDR(xiPoint)
ZB_XI_RECORD_TDR(xiRect)
ZB_XI_RECORD_TDR(xiTermType)
ZB_XI_RECORD_TDR(xiError2)
ZB_XI_RECORD_TDR(xiError3)
ZB_XI_RECORD_TDR(xiTermRef)
ZB_XI_RECORD_TDR(xiTerm)
ZB_XI_RECORD_TDR(xiTerm2)
ZB_XI_RECORD_TDR(xiTerm3)
ZB_XI_RECORD_TDR(xiGrowInfo)
ZB_XI_RECORD_TDR(xiDiff)
ZB_XI_RECORD_TDR(xiStandardHelpInfo)
ZB_XI_RECORD_TDR(xiDetailedHelpInfo)
ZB_XI_RECORD_TDR(xiSubitemHelpInfo)
ZB_XI_RECORD_TDR(xiMenuItem)
ZB_XI_RECORD_TDR(xiMenuItem2)
ZB_XI_RECORD_TDR(xiMenuItem3)
ZB_XI_RECORD_TDR(xiAutotoolRegion)
ZB_XI_RECORD_TDR(xiVersionedVariant)
#undef ZB_XI_RECORD_TDR

void DisposeXIType(xiString& s) {
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    s = nullptr;
}

void DisposeXIType(xiPathHandle& path) {
    FDestroyPath(&path);
}

void DisposeXIType(xiVariant& variant) {
    // Deleting null does nothing, so an empty variant needs no test.
    delete variant;
    variant = nullptr;
}

void DisposeXIType(xiRefnum& ref) {
    // 0 means no reference, so there is nothing to release.
    if (!ref)
        return;
    // The release finds the class from the reference itself.
    if (auto const release = gZBObjRefRelease.load())
        release(0, ref);
    // Cleared even when no release hook is set, so a second call returns early.
    ref = 0;
}
