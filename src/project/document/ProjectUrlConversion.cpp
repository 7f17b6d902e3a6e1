// Item URLs: absolute platform path text in memory; in the file a pseudo
// path when a leading folder has a marker, else relative to the document's
// folder, as platform-independent text.

#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/target/ZBTarget.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectStringHell.h"
#include "project/document/ProjectUtil.h"

using ql::vrq::WideString;

namespace {

// Follows the global, the context and the target in turn. The first one missing makes the result
// null, and EncodeUrlPath hands that null to the encoder as it is.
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
        AutoPath const marked(FEmptyPath(nullptr));
        if (!marked.Get())
            return mFullErr;
        // Success from the encoder is not enough. An empty result, a value that is no path or a
        // copy equal to the input means no marker was put in, and the relative form is tried next.
        if (encode(path, marked.Get(), 1, UnknownContextLibChain()) == mgNoErr && FIsAPath(marked.Get()) &&
            !FIsEmptyPath(marked.Get()) && !FPathEqual(marked.Get(), path))
            return FPathCpy(out, marked.Get());
    }
    // A document without a path arrives here with a null folder and skips this step.
    if (folder && FIsAbsPath(folder) && FIsAbsPath(path) && FRelPath(folder, path, out) == mgNoErr)
        return mgNoErr;
    // An absolute path kept here is still readable, since ConvertUrlForReading joins only paths
    // that are not absolute.
    return FPathCpy(out, path);
}

// The first name is a marker "<name>".
bool IsPseudoPathText(WideString const& text) {
    std::u16string const& t = text.units();
    std::size_t const close = t.find(u'>');
    // In "<vilib>/a.vi" the ">" is at 6 and the "/" at 7, so it counts. "<vilib>" alone counts
    // too, because a missing "/" gives npos, which is larger than 6. "<a/b>" does not: 4 is not
    // below 2.
    return !t.empty() && t[0] == u'<' && close != std::u16string::npos && close < t.find(u'/');
}

}  // namespace

// On false, *out is untouched; CProjectDataItem::WriteXml then writes the stored value instead.
bool CProjectData::ConvertUrlForWriting(WideString const& in, WideString* out) const {
    if (!m_autoUrl || in.empty()) {
        *out = in;
        return true;
    }
    ql::vrq::NarrowString const text = ql::vrq::WideToUtf8(in);
    AutoPath path;
    if (FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), path.Var()) != mgNoErr || !path.Get())
        return false;
    AutoPath const folder(m_path ? FEmptyPath(nullptr) : nullptr);
    if (m_path && (!folder.Get() || FDirName(m_path, folder.Get()) != mgNoErr))
        return false;
    AutoPath const encoded(FEmptyPath(nullptr));
    if (!encoded.Get() || EncodeUrlPath(path.Get(), folder.Get(), encoded.Get()) != mgNoErr)
        return false;
    return ProjectUtil::PathToPlatformIndependentText(encoded.Get(), out) == mgNoErr;
}

bool CProjectData::ConvertUrlForReading(WideString const& in, WideString* out) const {
    if (!m_autoUrl || in.empty()) {
        *out = in;
        return true;
    }
    AutoPath path;
    if (ProjectUtil::PlatformIndependentTextToPath(in, path.Var()) != mgNoErr || !path.Get())
        return false;
    // A pseudo path ("<vilib>/...") stays one: the linker resolves it.
    if (!FIsAbsPath(path.Get()) && !IsPseudoPathText(in)) {
        // A relative URL has no base without a document path, so the conversion fails rather than
        // return relative text.
        if (!m_path)
            return false;
        // For a document in folder F, "lib/a.vi" becomes F joined with lib/a.vi. The join is built
        // in a second handle and then copied back, so the code below reads one variable in both
        // cases.
        AutoPath const folder(FEmptyPath(nullptr));
        AutoPath const joined(FEmptyPath(nullptr));
        if (!folder.Get() || !joined.Get() || FDirName(m_path, folder.Get()) != mgNoErr ||
            FAddPath(folder.Get(), path.Get(), joined.Get()) != mgNoErr ||
            FPathCpy(path.Get(), joined.Get()) != mgNoErr)
            return false;
    }
    CProjectStringHell text;
    if (!PathToProjectString(path.Get(), &text, nullptr))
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
    // Nulled before the parse, so a failure cannot leave the member on the disposed handle. The
    // old path is lost even when the new URL does not parse, and m_pathText has changed by then.
    m_path = nullptr;
    ql::vrq::NarrowString const text = ql::vrq::WideToUtf8(m_pathText);
    MgErr const err = FFileSystemCStrToPath(text.c_str(), &m_path);
    if (err != mgNoErr || !FIsAPath(m_path))
        return err != mgNoErr ? err : MgErr{mgArgErr};
    return mgNoErr;
}
