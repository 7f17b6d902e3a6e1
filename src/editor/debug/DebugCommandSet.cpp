// The twelve internal debug commands.
#include <cstdarg>
#include <new>
#include <string>

#include "data/core/NumericBuiltInTDs.h"
#include "data/variant/ZbVariant.h"
#include "editor/debug/DebugCommands.h"
#include "manager/diag/ReportHandler.h"
#include "manager/format/PrintfEngine.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "typedesc/builtin/TDTable.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/DebugCommandSet";
constexpr int32_t kInt32Code = 0x03;
constexpr int32_t kStringEntry = 15;
constexpr int32_t kFourInt32ClusterEntry = 766;
constexpr int32_t kLongestHelpName = 254;

// Appends the engine's printf of the format to out.
void Print(std::string& out, char const* format, ...) {
    // One call formats into this fixed buffer, which is why long output such as the command list
    // is built from many short calls that append to the same string.
    char text[1024];
    va_list args;
    va_start(args, format);
    int32_t const n = CStrPrintfv(text, static_cast<int32_t>(sizeof text) - 1, format, args);
    va_end(args);
    out.append(text, static_cast<size_t>(n));
}

// The text goes in by its length, not up to a terminator, so NUL bytes in a log survive. The
// temporary handle belongs to this function and is disposed whether or not storing it in the
// variant succeeded.
MgErr StoreString(std::string const& text, ZbVariant** result) {
    LStrHandle h = nullptr;
    if (MgErr err = LStrFromPtr(&h, static_cast<int32_t>(text.size()), text.data()))
        return err;
    MgErr const err = SetZbVariantData(&h, GetBuiltInTD(kStringEntry), result);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return err;
}

// Supplies Clone by copy-constructing the most derived class, so a command must pass its own type:
// the static_cast is valid only for `class X : Cloned<X>`. Members are copied too, including the
// map pointer of HelpCmd. Without memory the result is null, which RegisterAction and
// ExecuteNamedAction turn into mFullErr.
template <typename Derived>
class Cloned : public CmdAction {
public:
    CmdAction* Clone() const override { return new (std::nothrow) Derived(static_cast<Derived const&>(*this)); }
};

// A command with gDebugKeys on for the length of its action.
template <typename Derived>
class KeyAction : public Cloned<Derived> {
public:
    // Act is found through the Derived type at compile time, so it needs no virtual declaration
    // but must be accessible here. The earlier value of gDebugKeys is put back rather than 0, so
    // keys that were already on stay on afterwards. Both variants are ignored and *result is left
    // as it was.
    MgErr DoAction(ZbVariant*, ZbVariant**) override {
        int32_t const before = gDebugKeys.exchange(1);
        static_cast<Derived*>(this)->Act();
        gDebugKeys.store(before);
        return mgNoErr;
    }
};

class MemClearCounters final : public Cloned<MemClearCounters> {
public:
    MgErr DoAction(ZbVariant*, ZbVariant**) override {
        uint32_t const zero[4] = {};
        MemSetCounters(zero);
        return mgNoErr;
    }
    char const* Help() const override {
        return "Clears the internal memory counters in memory\\nParams: connect to constant\\nOutput: ignore\\n";
    }
};

class MemDumpCounters final : public Cloned<MemDumpCounters> {
public:
    MgErr DoAction(ZbVariant*, ZbVariant** result) override {
        if (!result)
            return mgArgErr;
        uint32_t counters[4] = {};
        MemGetCounters(counters);
        // The counters are unsigned but the cluster holds signed integers, so a count above
        // 2147483647 shows as negative: 4294967295 arrives as -1. The order of the array is the
        // order of the cluster's elements that Help describes.
        int32_t values[4];
        for (int32_t i = 0; i < 4; ++i)
            values[i] = static_cast<int32_t>(counters[i]);
        // Whatever error storing the cluster gives, the caller sees mFullErr.
        return SetZbVariantData(values, GetBuiltInTD(kFourInt32ClusterEntry), result) ? mFullErr : mgNoErr;
    }
    char const* Help() const override {
        return "reads the internal memory counters and places them into a variant for transport back to the "
               "calling VI. Params: connect to constant\\nOutput: The variant consists of a cluster of 4 "
               "int32s:\\n1) DSNewHandle Counter\\n2) DSNewPointer Counter\\n3) DSSetHandleSize Counter\\n4) Calls "
               "to DSSetHandleSize that caused the buffer to move\\n";
    }
};

class ToggleDPrintfs final : public KeyAction<ToggleDPrintfs> {
public:
    // The message is sent while gDebugging is set in both directions: before the store when
    // turning off, after it when turning on. Swapping either pair would send the message with the
    // flag at 0.
    void Act() {
        if (gDebugging.load()) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "turning gDPrintf's off.";
            gDebugging.store(0);
        } else {
            gDebugging.store(1);
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "turning gDPrintf's on.";
        }
    }
    char const* Help() const override {
        return "simulates pressing the key to toggle DPrintfs to the output window\\nParams: connect to "
               "constant\\nOutput: ignore\\n";
    }
};

class ToggleMemoryDebuggingAction final : public KeyAction<ToggleMemoryDebuggingAction> {
public:
    void Act() {
        // Holds the state before the toggle, so the message names the opposite: a true value here
        // prints "off" and then stores false.
        bool const on = gMemoryDebugger.load();
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "turning memory checking " << (on ? "off" : "on");
        gMemoryDebugger.store(!on);
    }
    char const* Help() const override {
        return "simulates pressing the key to toggle memory debugging\\nParams: connect to constant\\nOutput: "
               "ignore\\n";
    }
};

class DSHeapCheckAction final : public KeyAction<DSHeapCheckAction> {
public:
    void Act() { DSHeapCheck(1); }
    char const* Help() const override {
        return "simulates pressing the key to start an DSHeapCheck\\nParams: connect to constant\\nOutput: "
               "ignore\\n";
    }
};

class ToggleNConnInfoAction final : public KeyAction<ToggleNConnInfoAction> {
public:
    void Act() {
        // The logical not folds any nonzero switch to 0 and turns 0 into 1, so this is already the
        // new state, both for the setter and for the message.
        int32_t const on = !NCGetDebugCallbackSwitch();
        NCSetDebugCallbackSwitch(on);
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "Toggling connection manager debug callbacks to " << (on ? "ON" : "OFF");
    }
    char const* Help() const override {
        return "simulates pressing the key to turn on/off connection manager dprintfs\\nParams: connect to "
               "constant\\nOutput: ignore\\n";
    }
};

class SetDPrintfMirrorState final : public Cloned<SetDPrintfMirrorState> {
public:
    MgErr DoAction(ZbVariant* param, ZbVariant**) override {
        if (!gDPrintfMirror)
            return mgArgErr;
        // A missing or empty parameter leaves this 0, so running the command with nothing wired
        // turns mirroring off. A parameter that cannot be read as an integer gives mgArgErr and
        // changes nothing.
        int32_t state = 0;
        if (param && !ZbVariantIsEmpty(param) && GetZbVariantData(param, &state, NumericBuiltInTD(kInt32Code)) != mgNoErr)
            return mgArgErr;
        switch (state) {
        case 0:
            gDPrintfMirror->Append("gDPrintf Mirroring Off\n");
            gDPrintfMirror->SetEnabled(false);
            return mgNoErr;
        case 1:
            // Mirroring on also switches the debug messages on. State 0 does not undo that:
            // gDebugging stays 1 after the mirror is turned off.
            if (!gDebugging.load())
                gDebugging.store(1);
            gDPrintfMirror->SetEnabled(true);
            // The marker follows SetEnabled here, while the "Off" marker precedes it, so this call
            // does not turn mirroring off before its own marker is appended.
            gDPrintfMirror->Append("gDPrintf Mirroring On\n");
            return mgNoErr;
        case 2:
            gDPrintfMirror->Reset();
            return mgNoErr;
        default:
            return mgArgErr;
        }
    }
    char const* Help() const override {
        return "Enables, disables, or clears the gDPrintf mirror\\nParams: connect to integer\\n0-Turn mirroring "
               "off\\n1-Turn mirroring on\\n2-Clear mirror\\nOutput: ignore\\n";
    }
};

class GetDPrintfMirror final : public Cloned<GetDPrintfMirror> {
public:
    MgErr DoAction(ZbVariant*, ZbVariant** result) override {
        if (!result)
            return mgArgErr;
        // The two failures stay distinct: no place for the result is mgArgErr, no mirror object is
        // mFullErr.
        if (!gDPrintfMirror)
            return mFullErr;
        return StoreString(gDPrintfMirror->Text(), result);
    }
    char const* Help() const override {
        return "Gets the log of gDPrintf messages\\nParams: connect to constant\\nOutput: Variant containing a "
               "string with the gDPrintf message log\\n";
    }
};

class DoHeapCheckAction final : public Cloned<DoHeapCheckAction> {
public:
    MgErr DoAction(ZbVariant*, ZbVariant**) override {
        // The old value is kept for the store after the check, so the command leaves the setting
        // as it found it. Unlike "DS Heap Check", it does not touch gDebugKeys.
        bool const before = gMemoryDebugger.exchange(!gMemoryDebugger.load());
        DSHeapCheck(1);
        gMemoryDebugger.store(before);
        return mgNoErr;
    }
    char const* Help() const override {
        return "Performs a MemCheckHeap()\\nParams: connect to constant\\nOutput: Ignore\\n";
    }
};

// Lists the registered commands or prints the help of one. The map pointer is borrowed and copied
// into each clone; the map in turn owns the registered prototypes, so a clone taken from it must
// not run once Uninitialize has deleted the map. Commands registered later still appear, because
// the map is read at run time.
class HelpCmd final : public Cloned<HelpCmd> {
public:
    explicit HelpCmd(ActionsMap* map) : m_map(map) {}

    MgErr DoAction(ZbVariant* param, ZbVariant** result) override {
        if (!result)
            return mgArgErr;
        LStrHandle name = nullptr;
        if (param && !ZbVariantIsEmpty(param)) {
            if (MgErr err = GetZbVariantData(param, &name, GetBuiltInTD(kStringEntry))) {
                // The handle is disposed on this path too, since a failed read may already have
                // filled it.
                DSDisposeHandle(reinterpret_cast<UHandle>(name));
                return err;
            }
        }
        // Clones copy this member as well, and an object may be run more than once, so each run
        // starts from empty text.
        m_output.clear();
        if (!name || LHStrLen(name) == 0)
            PrintList();
        else
            PrintOne(std::string(reinterpret_cast<char const*>(LStrBuf(*name)), static_cast<size_t>(LHStrLen(name))));
        DSDisposeHandle(reinterpret_cast<UHandle>(name));
        return StoreString(m_output, result);
    }
    char const* Help() const override {
        return "Prints out the list of commands\\nParams: connect to constant\\nOutput: Variant containing string "
               "with the help information\\n";
    }

private:
    void PrintList() {
        Print(m_output, "Command List:\\n");
        // Names are passed as arguments, not as the format, so a percent sign in one is harmless.
        // They come in the map's order: "?" first, and "DoHeapCheckAction" before "DS Heap Check",
        // because 'o' sorts before 's' once case is ignored.
        if (m_map)
            for (ActionsMap::Element const& e : *m_map)
                Print(m_output, "%s\\n", e.name);
        Print(m_output, "\\nFor help on an individual command, wire a");
        Print(m_output, " string up to the 'Params' input containing");
        Print(m_output, " the name of the command you want help on.\\n");
    }
    void PrintOne(std::string const& name) {
        ActionsMap::Iterator found{};
        bool known = false;
        // The map compares C strings, so a name with an embedded NUL would match on its first part
        // alone: "Help", NUL, "x" would find "Help". Such names are refused, as are those over the
        // limit: 254 characters are looked up, 255 are not.
        if (m_map && name.size() <= kLongestHelpName && name.find('\0') == std::string::npos) {
            found = m_map->find(name.c_str());
            // An element can exist without an action, since Slot inserts it that way, so the
            // pointer is tested before Help is called through it.
            known = found != m_map->end() && found->action;
        }
        if (!known) {
            Print(m_output, "Command Not Found\\n");
            PrintList();
            return;
        }
        // The text's backslash escapes are printed; its percent signs are text.
        std::string format;
        char const* const help = found->action->Help();
        // Help text is used as a format with no arguments, so each percent sign is doubled: "50%"
        // becomes "50%%" and prints as "50%" again. A null help text counts as empty.
        for (char const* c = help ? help : ""; *c; ++c)
            format.append(*c == '%' ? 2 : 1, *c);
        Print(m_output, format.c_str());
        Print(m_output, "\\n");
    }

    std::string m_output;
    ActionsMap* m_map;
};

class TestAliases final : public Cloned<TestAliases> {
public:
    // The code is the one NULLAction gives, so a caller cannot tell this command from an unknown
    // name by the error. Only the help, which lists and describes it, shows the difference.
    MgErr DoAction(ZbVariant*, ZbVariant**) override { return mgNotSupported; }
    char const* Help() const override {
        return "Tests machine aliases only in debug buildParams:\\nOutput: Result of the Test: Zero Success\\n";
    }
};

}  // namespace

// The holder must already have its map. RegisterAction stores a clone, so the temporaries may die
// at once, but the map keeps the name pointers, which works here because they are string literals.
void RegisterDebugCommands(IntCmds* holder) {
    RegisterAction(holder, "Clear Mem Counters", MemClearCounters());
    RegisterAction(holder, "Dump Mem Counters", MemDumpCounters());
    RegisterAction(holder, "Toggle DPrintfs", ToggleDPrintfs());
    RegisterAction(holder, "Toggle Memory Debugging", ToggleMemoryDebuggingAction());
    RegisterAction(holder, "DS Heap Check", DSHeapCheckAction());
    RegisterAction(holder, "Toggle NConnInfo", ToggleNConnInfoAction());
    RegisterAction(holder, "SetDPrintfMirrorState", SetDPrintfMirrorState());
    RegisterAction(holder, "GetDPrintfMirror", GetDPrintfMirror());
    RegisterAction(holder, "DoHeapCheckAction", DoHeapCheckAction());
    // Takes the map pointer as it is now, so it must be built after the map is set. The two
    // registrations below make separate clones of it, and replacing "?" leaves "Help" alone.
    HelpCmd const help(holder->m_map);
    RegisterAction(holder, "Help", help);
    RegisterAction(holder, "?", help);
    RegisterAction(holder, "Test Aliases", TestAliases());
}
