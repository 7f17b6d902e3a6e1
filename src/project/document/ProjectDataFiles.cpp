// Loading a document from its file or a buffer, and saving it: the new text
// goes to a new temporary file beside the target, is flushed and synced,
// and is renamed over the target only when every step succeeded, so a
// failed save leaves the old file at its path.

#include <atomic>
#include <cerrno>
#include <new>
#include <string>

#include "platform/VRQOsDep.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataBuilder.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectFileIO.h"
#include "project/document/ProjectStringHell.h"
#include "project/document/ProjectXmlWriter.h"

using ql::vrq::WideString;

namespace {

class FileSink final : public ProjectXmlSink {
public:
    explicit FileSink(PlatformFile* file) : m_file(file) {}
    bool Write(std::string_view text) override {
        // Only the full size counts as success; a short count is a failed write.
        return GetProjectFileIO().write(m_file, text.data(), text.size()) == text.size();
    }

private:
    PlatformFile* m_file;
};

// A temporary file created new beside target: "<target>.<n>.tmp".
int CreateTemporary(std::string const& target, std::string* name, PlatformFile** file) {
    // The counter is shared by all calls in the process, so two saves of one target at the same
    // time try different names. With it at 0 and target a.xml, the first try is a.xml.1.tmp; if
    // that exists, the next is a.xml.2.tmp.
    static std::atomic<unsigned> counter{0};
    // Starting at EEXIST lets the loop run; success or another error ends it, and after 100 taken
    // names EEXIST itself is returned.
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        *name = target + "." + std::to_string(++counter) + ".tmp";
        err = GetProjectFileIO().open(name->c_str(), PlatformFileMode::kCreateReadWrite, file);
    }
    return err;
}

HRESULT WriteReplacing(CProjectData const& document, std::string const& target) {
    ProjectFileIO const& io = GetProjectFileIO();
    std::string temporary;
    PlatformFile* file = nullptr;
    if (CreateTemporary(target, &temporary, &file))
        return E_FAIL;
    FileSink sink(file);
    bool ok = WriteProjectDocument(document, sink) == S_OK;
    // The call stands left of && so that it runs even after an earlier failure: the file has to be
    // closed either way. The error flag is read before close, as the handle is gone afterwards.
    ok = io.flush(file) == 0 && ok;
    ok = !io.hasError(file) && ok;
    ok = io.sync(file) == 0 && ok;
    ok = io.close(file) == 0 && ok;
    // Here ok comes first, so a failed step skips the rename and the target is not touched.
    ok = ok && io.rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        io.remove(temporary.c_str());
    return ok ? S_OK : E_FAIL;
}

}  // namespace

HRESULT CProjectData::LoadFromURL(char16_t const* url, int32_t) {
    if (!url)
        return E_POINTER;
    // The old tree goes first, so a load that fails does not bring it back.
    DropRoot();
    m_url = WideString(url);
    if (UpdatePathFromUrl() != mgNoErr)
        return E_FAIL;
    HRESULT const r = CProjectDataBuilder(this).ParseFile(m_pathText);
    if (r >= 0) {
        m_loaded = 1;
        m_dirty = 0;
        Notify(1);
    }
    return r;
}

// Unlike LoadFromURL this sends no notification and sets no URL; Save refuses a document whose URL
// is empty.
HRESULT CProjectData::LoadFromBuffer(char const* text, std::size_t length, int32_t) {
    if (!text)
        return E_POINTER;
    DropRoot();
    HRESULT const r = CProjectDataBuilder(this).ParseBuffer(text, length);
    if (r >= 0) {
        m_loaded = 1;
        m_dirty = 0;
    }
    return r;
}

HRESULT CProjectData::Save(char16_t const* url) {
    return SaveForPrevious(url, gZBVersionOldestCompatible);
}

HRESULT CProjectData::SaveForPrevious(char16_t const* url, uint32_t version) {
    if (m_url.empty() || !m_root)
        return E_FAIL;
    try {
        WideString target = m_pathText;
        // A given url only picks where this save goes; m_url and m_pathText stay as they were.
        if (url) {
            CProjectPathHell holder;
            holder.m_text.SetWString(url);
            target = holder.GetFileSystemText();
        }
        if (target.empty())
            return E_FAIL;
        // This changes the live tree, and comes before the write so that the saved text can carry
        // the version.
        SetProjectVersionAttribute(m_root, version);
        ql::vrq::NarrowString const name = ql::vrq::WideToUtf8(target);
        HRESULT const r = WriteReplacing(*this, std::string(name.c_str(), name.size()));
        if (r < 0)
            return r;
        m_dirty = 0;
        Notify(2);
        return r;
    } catch (std::bad_alloc const&) {
        return E_OUTOFMEMORY;
    }
}
