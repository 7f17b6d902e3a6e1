#include "project/aliases/MachineAliases.h"

#include <cstring>
#include <new>

#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/threads/ThreadManager.h"
#include "platform/VRQExceptions.h"

namespace {

static const char _rcsid_[] = "";
constexpr char kReportFile[] = "project/Aliases";

using ql::vrq::exception::FileWriteFailed;
using ql::vrq::exception::NotFound;

std::string TextOf(LStrHandle h) {
    int32_t const n = LHStrLen(h);
    return n > 0 ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<std::size_t>(n)) : std::string();
}

LStrHandle NewText(std::string const& s) {
    auto const h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + s.size())));
    if (!h)
        return nullptr;
    (*h)->cnt = static_cast<int32_t>(s.size());
    if (!s.empty())
        std::memcpy((*h)->str, s.data(), s.size());
    return h;
}

}  // namespace

MachineAliases::MachineAliases() : m_doc(IniNew(1)) {
    ThMutexCreate(&m_lock, "MachineAliases");
}

MachineAliases::MachineAliases(char const* fileName) : m_doc(IniNew(1)) {
    Init(fileName);
}

MachineAliases::MachineAliases(Path_t** file) : m_doc(IniNew(1)) {
    UHandle const text = file ? PathToCString(file) : nullptr;
    if (!text) {
        ThMutexCreate(&m_lock, "MachineAliases");
        return;
    }
    Init(reinterpret_cast<char const*>(*text));
    DSDisposeHandle(text);
}

MachineAliases::~MachineAliases() {
    ThMutexDestroy(m_lock);
    IniDispose(m_doc);
}

void MachineAliases::Init(char const* fileName) {
    ThMutexCreate(&m_lock, "MachineAliases");
    if (!fileName || !*fileName) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDPrintf) << "Missing file name for aliases";
        return;
    }
    if (IniReadFromFile(m_doc, fileName) == 0) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDPrintf) << "no Aliases = " << IniNumberOfSections(m_doc);
        return;
    }
    Path_t** path = nullptr;
    if (FFileSystemCStrToPath(fileName, &path) != mgNoErr) {
        FDestroyPath(&path);
        return;
    }
    if (FExists(path) == 1)
        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarnInternal) << "Failed to load alias file " << fileName;
    else
        DebugStream(kReportFile, __LINE__, _rcsid_, kDPrintf) << "File " << fileName << " does not exist";
    FDestroyPath(&path);
}

std::string MachineAliases::GetValue(std::string const& section, std::string const& key) {
    if (section.empty() || key.empty())
        throw NotFound();
    ThMutexLock lock(m_lock);
    char const* value = nullptr;
    if (!IniGetPointerToRawString(m_doc, section.c_str(), key.c_str(), &value) || !value)
        throw NotFound();
    return value;
}

MgErr MachineAliases::Resolve(LStrHandle name, LStrHandle* out) {
    MgErr err = mgNoErr;
    try {
        *out = NewText(Lookup(TextOf(name)));
        err = *out ? mgNoErr : mFullErr;
    } catch (NotFound const&) {
        err = mgArgErr;
    } catch (ql::vrq::zb::ZBErrorException const& e) {
        err = e.getErrorCode();
    } catch (std::bad_alloc const&) {
        err = mFullErr;
    }
    if (err != mgNoErr && err != mFullErr) {
        *out = nullptr;
        if (DSCopyHandle(reinterpret_cast<UHandle*>(out), reinterpret_cast<UHandle>(name)) != mgNoErr)
            return mFullErr;
    }
    return err;
}

MgErr MachineAliases::ListAliases(LStrArrayHandle* names) {
    ThMutexLock lock(m_lock);
    int32_t const n = IniNumberOfSections(m_doc);
    if (MgErr const err = LStrArraySetSize(names, n))
        return err;
    MgErr err = mgNoErr;
    for (int32_t i = 0; i < n && !err; ++i) {
        char const* name = nullptr;
        if (!IniNthSectionName(m_doc, i + 1, &name)) {
            DebugStream(kReportFile, __LINE__, _rcsid_, kDPrintf) << "Error reading " << (i + 1) << " section";
            err = 21;
        } else if (name) {
            LStrHandle const h = NewText(name);
            if (!h)
                err = mFullErr;
            (**names)->elt[i] = h;
        }
    }
    if (err)
        LStrArraySetSize(names, 0);
    return err;
}

void MachineAliases::SetValue(std::string const& section, std::string const& key, std::string const& value) {
    if (section.empty())
        return;
    ThMutexLock lock(m_lock);
    if (key.empty())
        IniRemoveSection(m_doc, section.c_str());
    else if (value.empty())
        IniRemoveItem(m_doc, section.c_str(), key.c_str());
    else
        IniPutRawString(m_doc, section.c_str(), key.c_str(), value.c_str());
}

void MachineAliases::SetAlias(std::string const& name, std::string const& value) {
    if (value.empty())
        RemoveAlias(name);
    else
        SetValue(name, name, value);
}

void MachineAliases::RemoveAlias(std::string const& name) {
    SetValue(name, std::string(), std::string());
}

void MachineAliases::Save(std::string const& fileName) {
    ThMutexLock lock(m_lock);
    if (IniWriteToFile(m_doc, fileName.c_str()) != 0) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDPrintf) << "Failed to write to alias file";
        throw FileWriteFailed();
    }
}
