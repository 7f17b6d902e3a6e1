#include "execsupp/sharewire/SharewireURL.h"

#include <exception>

#include "exec/dataspace/DataSpace.h"
#include "execsupp/sharewire/DiagramSW.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "platform/VRQFlexData.h"

SharewireURLHooks gSharewireURLHooks;

namespace {

using ql::vrq::TavroURL;
using ql::vrq::WideString;

bool SameName(std::string const& a, char const* b) {
    return PtrLenStrCaseCmp(a.data(), static_cast<int32_t>(a.size()), b,
                            static_cast<int32_t>(std::char_traits<char>::length(b))) == 0;
}

// A decimal integer with an optional sign, saturated to int32; 0 for none.
int32_t Decimal(std::string const& text) {
    std::size_t i = 0;
    bool const negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT32_MAX)
            value = value * 10 + (text[i] - '0');
    value = negative ? -value : value;
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// Applies one option; false for a name that is not the engine's.
bool TakeOption(std::string const& name, std::string const& value, SWURLOptions* o) {
    if (SameName(name, "maxbytes") || SameName(name, "maxpackets")) {
        int32_t const n = Decimal(value);
        if (n > 0)
            (SameName(name, "maxbytes") ? o->maxBytes : o->maxPackets) = n;
        o->buffered = true;
        return true;
    }
    if (SameName(name, "diag")) {
        o->diag = SameName(value, "true") ? 1 : 0;
        return true;
    }
    if (SameName(name, "noblock")) {
        o->noBlock = SameName(value, "true") ? 1 : 0;
        return true;
    }
    return false;
}

std::string Text(LStrHandle h) {
    return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<std::size_t>(LHStrLen(h)))
                   : std::string();
}

MgErr Store(std::string const& text, LStrHandle* out) {
    return LStrFromPtr(out, static_cast<int32_t>(text.size()), text.data());
}

bool SameText(LStrHandle h, std::string const& text) {
    return h && static_cast<std::size_t>(LHStrLen(h)) == text.size() &&
           std::char_traits<char>::compare(reinterpret_cast<char const*>((*h)->str), text.data(), text.size()) == 0;
}

std::string Narrow(WideString const& w) {
    return ql::vrq::WideToUtf8(w).units();
}

WideString Wide(std::string const& s) {
    return WideString(s.c_str(), s.size());
}

VirtualInstrument* VIOf(QElement const* element) {
    DataSpace const* const ds = element ? DataSpaceOf(element->ds) : nullptr;
    return ds ? ds->VI() : nullptr;
}

// The alias address of a machine name as a one-component URL of rendering 1.
TavroURL Machine(WideString const& name, VirtualInstrument* vi, bool* found) {
    std::string address;
    *found = ResolveHostAlias(Narrow(name), &address, vi) == mgNoErr;
    return TavroURL(Wide(address), TavroURL::kNetwork);
}

TavroURL Local(std::string const& text, VirtualInstrument* vi) {
    WideString const name = Wide(text);
    TavroURL localhost(WideString("localhost"), TavroURL::kNetwork);
    if (TavroURL::isValidPath(name)) {
        TavroURL const url = TavroURL::parse(name);
        if (url.componentCount() == 1)
            return localhost.extend(u'\\', TavroURL(WideString("Zembrol"), TavroURL::kRelative)).extend(u'\\', url);
        if (url.rendering() == TavroURL::kNetwork) {
            bool found = false;
            return Machine(url.component(0), vi, &found).extend(u'\\', url.tail(1));
        }
        if (url.rendering() == TavroURL::kRooted)
            return localhost.extend(u'\\', url);
        return url;
    }
    std::u16string const& units = name.units();
    if (units.size() > 2 && units[0] == u'\\' && units[1] == u'\\') {
        std::size_t const end = units.find(u'\\', 2);
        WideString const machine = name.substr(2, end == std::u16string::npos ? end : end - 2);
        bool found = false;
        TavroURL const host = Machine(machine, vi, &found);
        if (!found)
            return TavroURL();
        return TavroURL(host.str() + (end == std::u16string::npos ? WideString() : name.substr(end)));
    }
    return TavroURL();
}

}  // namespace

bool ParseBufferOptions(char const* url, std::size_t length, SWURLOptions* out) {
    if (length > kSWMaxURLBytes || (!url && length))
        return false;
    std::string const text(url ? url : "", length);
    SWURLOptions o;
    o.maxBytes = kSWDefaultMaxBytes;
    o.maxPackets = kSWDefaultMaxPackets;
    std::size_t const query = text.find('?');
    o.base = text.substr(0, query);
    bool first = true;
    for (std::size_t at = query == std::string::npos ? text.size() : query + 1; at < text.size();) {
        std::size_t end = text.find('&', at);
        end = end == std::string::npos ? text.size() : end;
        std::string const item = text.substr(at, end - at);
        at = end + 1;
        if (item.empty())
            continue;
        std::size_t const eq = item.find('=');
        std::string const name = item.substr(0, eq);
        std::string const value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        if (TakeOption(name, value, &o))
            continue;
        o.base += first ? '?' : '&';
        o.base += item;
        first = false;
    }
    *out = std::move(o);
    return true;
}

MgErr ParseURLOptions(DiagramSW* object, bool* changed) {
    *changed = false;
    SWURLOptions o;
    std::string const url = Text(object->m_url);
    if (!ParseBufferOptions(url.data(), url.size(), &o))
        return mgArgErr;
    bool const baseChanged = !object->m_actualURL || !SameText(object->m_actualURL, o.base);
    SharewireBuffer* const buffer = object->m_buffer;
    if (buffer && (baseChanged || buffer->GetMaxBytes() != o.maxBytes || buffer->GetMaxSamples() != o.maxPackets ||
                   buffer->GetDiagsRequested() != o.diag))
        buffer->ResetConstraints(o.maxBytes, o.maxPackets, o.diag);
    if (baseChanged)
        if (MgErr const err = Store(o.base, &object->m_actualURL))
            return err;
    if (o.buffered)
        object->m_accessMode |= kSWBuffered;
    if (o.noBlock >= 0)
        object->m_noBlocking = o.noBlock;
    *changed = baseChanged;
    return mgNoErr;
}

MgErr MakeActualURL(DiagramSW* object, DiagramSWParamBlock const* pb) {
    LStrHandle resolved = nullptr;
    std::string actual;
    if (ResolveLocalURL(object->m_url, &resolved, pb ? pb->qElement : nullptr) == mgNoErr)
        actual = kSWResourceScheme + Text(resolved);
    else
        actual = Text(object->m_url);
    if (resolved)
        DSDisposeHandle(reinterpret_cast<UHandle>(resolved));
    return Store(actual, &object->m_actualURL);
}

MgErr ResolveLocalURL(LStrHandle name, LStrHandle* result, QElement const* element) {
    if (!result || static_cast<std::size_t>(LHStrLen(name)) > kSWMaxURLBytes)
        return mgArgErr;
    try {
        return Store(Narrow(Local(Text(name), VIOf(element)).str()), result);
    } catch (std::exception const&) {
        return mgArgErr;
    }
}

MgErr ResolveHostAlias(std::string const& machine, std::string* result, VirtualInstrument* vi) {
    *result = machine;
    auto const resolve = gSharewireURLHooks.resolveMachineAlias.load();
    if (!resolve)
        return mgNoErr;
    LStrHandle name = nullptr;
    LStrHandle address = nullptr;
    MgErr err = Store(machine, &name);
    if (err == mgNoErr)
        err = resolve(vi, name, &address);
    if (err == mgNoErr && address)
        *result = Text(address);
    for (LStrHandle h : {name, address})
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return err;
}
