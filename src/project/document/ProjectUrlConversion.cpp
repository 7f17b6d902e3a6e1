// Item URLs: absolute platform path text in memory; in the file a pseudo
// path when a leading folder has a marker, else relative to the document's
// folder, as platform-independent text.

#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/target/ZBTarget.h"
#include "manager/path/PathText.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectStringHell.h"
#include "project/document/ProjectUtil.h"

using ql::vrq::WideString;

namespace {

// Frees the path in the variable on every way out.
struct PathVar {
    PathVar() = default;
    explicit PathVar(Path_t** p) : path(p) {}
    ~PathVar() {
        if (path)
            FDisposePath(path);
    }
    PathVar(PathVar const&) = delete;
    PathVar& operator=(PathVar const&) = delete;
    Path_t** path = nullptr;
};

DirChain const* UnknownContextLibChain() {
    ZBContext* const context = gUnknownZBContext ? *gUnknownZBContext : nullptr;
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    return target ? target->TargetLibChain() : nullptr;
}

// FEncodePseudoPath with kind mask 1: the marked path when a leading folder
// is in the pseudo-path table, else the path relative to folder when one
// can be made.
MgErr EncodeUrlPath(Path_t** path, Path_t** folder, Path_t** out) {
    if (auto const encode = GetShellServices().encodePseudoPath) {
        PathVar marked(FEmptyPath(nullptr));
        if (!marked.path)
            return mFullErr;
        if (encode(path, marked.path, 1, UnknownContextLibChain()) == mgNoErr && FIsAPath(marked.path) &&
            !FIsEmptyPath(marked.path) && !FPathEqual(marked.path, path))
            return FPathCpy(out, marked.path);
    }
    if (folder && FIsAbsPath(folder) && FIsAbsPath(path) && FRelPath(folder, path, out) == mgNoErr)
        return mgNoErr;
    return FPathCpy(out, path);
}

// The first name is a marker "<name>".
bool IsPseudoPathText(WideString const& text) {
    std::u16string const& t = text.units();
    std::size_t const close = t.find(u'>');
    return !t.empty() && t[0] == u'<' && close != std::u16string::npos && close < t.find(u'/');
}

}  // namespace

bool CProjectData::ConvertUrlForWriting(WideString const& in, WideString* out) const {
    if (!m_autoUrl || in.empty()) {
        *out = in;
        return true;
    }
    ql::vrq::NarrowString const text = ql::vrq::WideToUtf8(in);
    PathVar path;
    if (FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path.path) != mgNoErr || !path.path)
        return false;
    PathVar folder;
    if (m_path) {
        folder.path = FEmptyPath(nullptr);
        if (!folder.path || FDirName(m_path, folder.path) != mgNoErr)
            return false;
    }
    PathVar encoded(FEmptyPath(nullptr));
    if (!encoded.path || EncodeUrlPath(path.path, folder.path, encoded.path) != mgNoErr)
        return false;
    return ProjectUtil::PathToPlatformIndependentText(encoded.path, out) == mgNoErr;
}

bool CProjectData::ConvertUrlForReading(WideString const& in, WideString* out) const {
    if (!m_autoUrl || in.empty()) {
        *out = in;
        return true;
    }
    PathVar path;
    if (ProjectUtil::PlatformIndependentTextToPath(in, &path.path) != mgNoErr || !path.path)
        return false;
    // A pseudo path ("<vilib>/...") stays one: the linker resolves it.
    if (!FIsAbsPath(path.path) && !IsPseudoPathText(in)) {
        if (!m_path)
            return false;
        PathVar folder(FEmptyPath(nullptr));
        PathVar joined(FEmptyPath(nullptr));
        if (!folder.path || !joined.path || FDirName(m_path, folder.path) != mgNoErr ||
            FAddPath(folder.path, path.path, joined.path) != mgNoErr)
            return false;
        std::swap(path.path, joined.path);
    }
    CProjectStringHell text;
    if (!PathToProjectString(path.path, &text, nullptr))
        return false;
    *out = text.GetWideString();
    return true;
}

MgErr CProjectData::UpdatePathFromUrl() {
    CProjectPathHell holder;
    holder.m_text.SetWideString(m_url);
    m_pathText = holder.GetFileSystemText();
    if (m_path)
        FDisposePath(m_path);
    m_path = nullptr;
    ql::vrq::NarrowString const text = ql::vrq::WideToUtf8(m_pathText);
    MgErr const err = FFileSystemCStrToPath(text.c_str(), &m_path);
    if (err != mgNoErr || !FIsAPath(m_path))
        return err != mgNoErr ? err : MgErr{mgArgErr};
    return mgNoErr;
}
