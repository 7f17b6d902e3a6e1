#include "server/vis/app/ProjectLibFileVersion.h"

#include "manager/text/ZBSubString.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/LibraryFile.h"
#include "vi/LinkIdentity.h"

MgErr ReadProjectLibFileVersion(Path_t** path, ZBContext* context, LStrHandle* text, uint32_t* version) {
    if (!path)
        return mgArgErr;
    LinkIdentity id(path, context, LinkIdentity::kNotArchiveMember);
    LibraryDocumentHold parsed;
    MD5Digest digest;
    if (ReadLibraryFile(id, nullptr, nullptr, &parsed.document, &parsed.root, &digest) != mgNoErr)
        return mgArgErr;
    ql::vrq::WideString attribute;
    if (CProjectDataItem::From(parsed.root)->GetAttribute(u"ZBVersion", &attribute) != S_OK)
        return mgArgErr;
    uint32_t value = 0;
    if (parsed.document->GetVersion(&value) != S_OK)
        return mgArgErr;
    if (text) {
        CProjectStringHell const holder(attribute);
        if (MgErr err = LStrHandleSetFromBuf(text, holder.GetCString(), holder.Length()))
            return err;
    }
    if (version)
        *version = value;
    return mgNoErr;
}
