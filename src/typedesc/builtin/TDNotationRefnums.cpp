#include "typedesc/builtin/TDNotationRefnums.h"

#include <cstdint>
#include <new>

#include "typedesc/builtin/TDTable.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDEventRefnumKinds.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDSimpleRefnumKinds.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace {

constexpr uint16_t kObjectKind = 8;
constexpr uint16_t kUserDefinedKind = 20;
constexpr uint16_t kUserDefinedTagKind = 21;
constexpr uint16_t kUserDefinedTagFlattenKind = 29;
constexpr uint16_t kAutomationKind = 7;
constexpr uint16_t kPictraKind = 11;
constexpr uint16_t kVisaKind = 14;
constexpr uint16_t kIVIKind = 15;
constexpr uint16_t kEventRegKind = 23;
constexpr uint16_t kDotNetKind = 24;
constexpr uint16_t kCallbackKind = 27;

constexpr char kPictraClass[] = "PICTRA";
constexpr char kIVIClass[] = "IVI";
// The user-defined kind of the acquisition driver's refnums.
constexpr char kAcquisitionDriverKind[] = "DIDOZ";

bool HasClauses(TDNotationNode const& n) {
    return n.userKind || n.assembly || n.coreLibraryAssembly || n.classId || n.className || n.nullClass ||
           n.noInterface || n.hasType;
}

// The clauses a kind takes, the others being absent.
struct Allowed {
    bool userKind = false;
    bool classId = false;
    bool className = false;
    bool noInterface = false;
    bool type = false;
};

bool Fits(TDNotationNode const& n, Allowed a) {
    return (a.userKind || !n.userKind) && !n.assembly && !n.coreLibraryAssembly && (a.classId || !n.classId) &&
           (a.className || (!n.className && !n.nullClass)) && (a.noInterface || !n.noInterface) &&
           (a.type || !n.hasType);
}

template <class W>
TDW Container(TDR const& elt) {
    if constexpr (requires { W(elt); })
        return W(elt);
    else
        return W(elt, nullptr);
}

bool Simple(uint16_t kind, TDW* refnum) {
    switch (kind) {
#define TD_NOTATION_SIMPLE_REFNUM(Name, k, Predicate, byDescriptors, byFlatRIDo, byRIDoHandle) \
    case k:                                                                                    \
        *refnum = TDW##Name##Refnum();                                                         \
        return true;
        TD_SIMPLE_REFNUM_KINDS(TD_NOTATION_SIMPLE_REFNUM)
#undef TD_NOTATION_SIMPLE_REFNUM
        default:
            return false;
    }
}

bool ContainerKind(uint16_t kind, TDR const& type, TDW* refnum) {
    switch (kind) {
#define TD_NOTATION_CONTAINER_REFNUM(Name, k, Predicate, subType, probeText, byElement, byName, byFlat) \
    case k:                                                                                             \
        *refnum = Container<TDW##Name##Refnum>(type);                                                   \
        return true;
        TD_CONTAINER_REFNUM_KINDS(TD_NOTATION_CONTAINER_REFNUM)
#undef TD_NOTATION_CONTAINER_REFNUM
        default:
            return false;
    }
}

bool Bad(std::string* error, std::string message) {
    *error = std::move(message);
    return false;
}

std::string Text(char const* text) {
    return text ? text : "";
}

// A kind whose identity is fixed: a kind or class written is the
// identity's own (no kind written is the empty kind). Kinds without a
// user-defined kind take only a class.
bool FixedIdentity(TDNotationNode const& n, TDW const& refnum, bool userKind, std::string* error) {
    if (!Fits(n, {.userKind = userKind, .className = true}) || n.nullClass)
        return Bad(error, "clauses that refnum kind " + std::to_string(n.number) + " does not take");
    if (!n.userKind && !n.className)
        return true;
    TDOMIdImpPtr const rido = TDWRefnum(refnum.GetTDImpPtr(), 1).GetRIDo().GetTDOMIdImpPtr();
    auto const* io = dynamic_cast<TDIOBaseRIDoImp const*>(rido.get());
    auto const* ud = dynamic_cast<TDUserDefinedRIDoImp const*>(rido.get());
    std::string const kind = ud ? Text(ud->GetUserDefinedKind()) : std::string();
    std::string const cls = io ? Text(io->GetIOClass()) : std::string();
    if (n.userKind.value_or("") == kind && n.className.value_or(cls) == cls)
        return true;
    return Bad(error, "refnum kind " + std::to_string(n.number) + " is of " +
                          (userKind ? "kind \"" + kind + "\" and " : std::string()) + "class \"" + cls + "\"");
}

// The default identity, or one of the assembly text and the class.
bool DotNet(TDNotationNode const& n, TDW* refnum, std::string* error) {
    if (n.userKind || n.classId || n.nullClass || n.noInterface || n.hasType)
        return Bad(error, "a .NET refnum takes an assembly and a class");
    if (!n.assembly && !n.coreLibraryAssembly && !n.className) {
        *refnum = TDWDotNetRefnum();
        return true;
    }
    std::string const assembly = n.coreLibraryAssembly ? TDNotationCoreLibraryAssembly() : n.assembly.value_or("");
    TDRDotNetRefnum const made(n.assembly || n.coreLibraryAssembly ? assembly.c_str() : nullptr,
                               n.className ? n.className->c_str() : nullptr);
    *refnum = TDW(made);
    // An identity without the class written would pass for the default one.
    return (!refnum->IsEmpty() && made.GetRIDoInfo()) || Bad(error, "the .NET refnum cannot be made");
}

}  // namespace

std::string TDNotationCoreLibraryAssembly() {
    return std::string("mscorlib, Version=1.0.3300.0, Culture=neutral, PublicKeyToken=") + kCoreLibraryPublicKeyToken;
}

bool MakeTDNotationRefnum(TDNotationNode const& n, TDR const& type, TDW* refnum, std::string* error) {
    std::string const kind = std::to_string(n.number);
    if (n.number > 0xFFFF)
        return Bad(error, "no refnum kind " + kind);
    auto const k = static_cast<uint16_t>(n.number);
    std::string const misfit = "clauses that refnum kind " + kind + " does not take";
    if (Simple(k, refnum))
        return Fits(n, {}) || Bad(error, misfit);
    if (n.hasType && ContainerKind(k, type, refnum))
        return Fits(n, {.type = true}) || Bad(error, misfit);
    switch (k) {
        case kObjectKind:
            if (!n.classId || *n.classId > 0xFFFF || !Fits(n, {.classId = true, .type = true}))
                return Bad(error, "an object refnum takes a class id below 65536 and a type");
            if (n.hasType)
                *refnum = TDWZBObjRefnum(static_cast<uint16_t>(*n.classId), type, nullptr);
            else
                *refnum = TDWZBObjRefnum(static_cast<uint16_t>(*n.classId));
            return true;
        case kUserDefinedKind:
            *refnum = TDWUserDefinedRefnum();
            return FixedIdentity(n, *refnum, true, error);
        case kUserDefinedTagFlattenKind:
            *refnum = TDWUserDefinedTagFlattenRefnum();
            return FixedIdentity(n, *refnum, true, error);
        case kUserDefinedTagKind:
            if (!Fits(n, {.userKind = true, .className = true}))
                return Bad(error, misfit);
            if (n.userKind && *n.userKind == kAcquisitionDriverKind)
                *refnum = TDWSamplixRefnum(n.className ? n.className->c_str() : nullptr);
            else if (n.className)
                *refnum = TDWUserDefinedTagRefnum(n.userKind.value_or("").c_str(), n.className->c_str());
            else if (!n.userKind && !n.nullClass)
                *refnum = TDWUserDefinedTagRefnum();
            else
                return Bad(error, "a user-defined tag refnum takes a class");
            return true;
        case kAutomationKind:
            if (!n.noInterface || !Fits(n, {.noInterface = true}))
                return Bad(error, "an automation refnum takes 'interface null' alone");
            *refnum = TDWAutoRefnum();
            return true;
        case kVisaKind:
            if (!Fits(n, {.className = true}) || (!n.className && !n.nullClass))
                return Bad(error, "a VISA refnum takes a class or a null class");
            *refnum = TDWVisaRefnum(n.className ? n.className->c_str() : nullptr);
            return true;
        case kPictraKind:
        case kIVIKind: {
            char const* const fixed = k == kPictraKind ? kPictraClass : kIVIClass;
            if (!Fits(n, {.className = true}) || !n.className || *n.className != fixed)
                return Bad(error, "refnum kind " + kind + " takes the class \"" + fixed + "\"");
            if (k == kPictraKind)
                *refnum = TDWPictraRefnum();
            else
                *refnum = TDWIVIRefnum();
            return true;
        }
        case kEventRegKind:
            *refnum = TDWEventRegRefnum(nullptr);
            return !HasClauses(n) || Bad(error, misfit);
        case kCallbackKind:
            *refnum = TDWCallbackRefnum();
            return FixedIdentity(n, *refnum, false, error);
        case kDotNetKind:
            return DotNet(n, refnum, error);
        default:
            return Bad(error, n.hasType ? misfit : "no refnum kind " + kind + " without a type");
    }
}
