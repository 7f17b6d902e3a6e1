/*
 * Builds the message text for a failed script node. ScriptFailureText fetches the engine's text
 * for the code, and SubstituteScriptText puts in the values which that code calls for.
 * ScriptFailureCode has to be applied first, because 1050 and 1089 take different argument lists.
 */
#include "diagram/nodes/ScriptErrorText.h"

#include <cstring>

#include "data/viflex/VRQBridgeHooks.h"
#include "diagram/nodes/ScriptNode.h"
#include "diagram/nodes/ScriptServer.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"

namespace {

bool IsConversion(char c) {
    return std::strchr("diuxXs", c) != nullptr;
}

// Flags, width, precision and length letters that may stand between '%'
// and the conversion.
bool IsModifier(char c) {
    return std::strchr("-+ #0123456789.hlLqjzt", c) != nullptr;
}

// A text argument goes in as it is, whatever the conversion letter.
void Append(std::string* out, ScriptTextArg const& arg, char conversion) {
    if (arg.text) {
        out->append(arg.text);
        return;
    }
    if (conversion != 'x' && conversion != 'X') {
        out->append(std::to_string(arg.number));
        return;
    }
    char const* const digits = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    auto value = static_cast<uint64_t>(arg.number);
    // A negative number is cut to its low 32 bits, so -1 gives ffffffff and not sixteen digits.
    if (arg.number < 0)
        value &= 0xFFFFFFFFu;
    std::string hex;
    // Digits come out lowest first and go in at the front; testing at the end makes 0 print as one
    // digit.
    do {
        hex.insert(hex.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value);
    out->append(hex);
}

// The engine's text of the code; empty when there is none.
std::string EngineText(MgErr code) {
    LStrHandle text = nullptr;
    std::string result;
    if (GGetOneErrorCode(code, &text) && text && *text && (*text)->cnt > 0)
        result.assign(reinterpret_cast<char const*>((*text)->str), static_cast<size_t>((*text)->cnt));
    // Runs whether or not a text was found, so the handle may still be null here.
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return result;
}

std::string ScriptFolderText() {
    AutoPath folder(NewScriptFolderPath());
    return PathTextString(folder.Get());
}

}  // namespace

std::string SubstituteScriptText(std::string_view format, std::span<ScriptTextArg const> args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        size_t end = i + 1;
        while (end < format.size() && IsModifier(format[end]))
            ++end;
        // Only an immediate second '%' is the escape; "%5%" falls to the last branch and stays as
        // written.
        if (end < format.size() && format[end] == '%' && end == i + 1) {
            out.push_back('%');
            i = end;
        } else if (end < format.size() && IsConversion(format[end])) {
            // With the single value 3, "%d of %d" gives "3 of ".
            if (next < args.size())
                Append(&out, args[next++], format[end]);
            i = end;
        } else {
            // Only the '%' is written and i stays on it, so the next turns copy the rest: "%5n"
            // comes out as "%5n".
            out.push_back('%');
        }
    }
    return out;
}

MgErr ScriptFailureCode(ScriptFailure const& f) {
    return f.code == kScriptExecuteErr && (f.word1 == 0 || f.word2 == 0) ? kScriptExecuteZeroErr : f.code;
}

std::string ScriptFailureText(ScriptFailure const& f) {
    std::string const format = EngineText(f.code);
    ScriptTextArg const server{0, f.serverText ? f.serverText : ""};
    switch (f.code) {
    case kScriptNoInstanceErr:
    case kScriptSetScriptErr:
        return format;
    case kScriptInputErr:
    case kScriptOutputErr: {
        ScriptTextArg const variable{f.variableId, nullptr};
        // The server's text is added after the substitution, so a '%' in it is never read as a
        // conversion.
        return SubstituteScriptText(format, {&variable, 1}) + " Server:\"" + server.text + "\"";
    }
    case kScriptExecuteErr: {
        // Values are used up in this order, whatever the letters, so it has to match the
        // conversions in the engine's text.
        ScriptTextArg const args[] = {{f.word1, nullptr}, {f.word2, nullptr}, server};
        return SubstituteScriptText(format, args);
    }
    case kScriptNoServerErr: {
        // A named string, because arg keeps only a pointer into it.
        std::string const folder = ScriptFolderText();
        ScriptTextArg const arg{0, folder.c_str()};
        return SubstituteScriptText(format, {&arg, 1});
    }
    case kScriptExecuteZeroErr:
        return SubstituteScriptText(format, {&server, 1});
    default:
        return std::string();
    }
}
