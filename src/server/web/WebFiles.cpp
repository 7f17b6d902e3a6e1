/*
 * Answers a URL with a file from below the server's root. The URL is split and decoded into names,
 * these are appended to a copy of the root path, and the result is either found in the file cache
 * or resolved through its links and checked to lie within the root. Files enter the cache only
 * after that check, so a hit does not repeat it. Other outcomes are a redirect for a directory, a
 * probe text or an error reply.
 */
#include "server/web/WebFiles.h"

#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/path/PathManager.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebFileCache.h"
#include "server/web/WebLog.h"
#include "server/web/WebReply.h"
#include "server/web/WebServer.h"

namespace {

// Path handle freed at scope end.
struct PathHolder {
    Path_t** p = nullptr;
    ~PathHolder() { FDestroyPath(&p); }
};

// True when every component of root begins path.
bool Below(Path_t** root, Path_t** path) {
    // Compared name by name and not as text, so a root of /web does not take in /web2. The root
    // itself counts as below.
    int32_t const depth = FDepth(root);
    if (FDepth(path) < depth)
        return false;
    for (int32_t i = 0; i < depth; ++i) {
        unsigned char a[256] = {}, b[256] = {};
        if (FNthName(root, i, a) != mgNoErr || FNthName(path, i, b) != mgNoErr || a[0] != b[0] ||
            std::string(reinterpret_cast<char*>(a + 1), a[0]) != std::string(reinterpret_cast<char*>(b + 1), b[0]))
            return false;
    }
    return true;
}

// What is at the path once links are followed (into real), nothing when
// that leaves the root.
int32_t ConfinedKind(Path_t** path, PathHolder* real) {
    PathHolder root;
    // The root is resolved too: if it lies behind a link itself, its unresolved form would not
    // match the resolved path.
    if (FGetCanonicalPath(gWeb.rootPath, &root.p) != mgNoErr || FGetCanonicalPath(path, &real->p) != mgNoErr)
        return kFNothing;
    if (!Below(root.p, real->p))
        return kFNothing;
    return FExists(real->p);
}

}  // namespace

std::string WebServerMimeType(char const* extension) {
    if (!extension)
        return "application/binary";
    std::vector<std::string> const& list = gWeb.settings.mimeTypes;
    // The list alternates extension and type, and a last extension without a type is passed over.
    for (size_t i = 0; i + 1 < list.size(); i += 2)
        if (list[i] == extension)
            return list[i + 1];
    return "application/binary";
}

std::string WebServerMimeTypeForName(std::string const& name) {
    size_t const dot = name.rfind('.');
    // A name without a dot is looked up whole: "README" as "readme", but "a.tar.GZ" as "gz". The
    // match is exact, so only lower-case list entries can be found this way.
    std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return WebServerMimeType(ext.c_str());
}

// A status of 0 means that the components can be used. "/docs/a.txt?x=1" gives "docs" and "a.txt";
// "/docs/" gives "docs" and the directory index.
WebURLWalk WebServerWalkURL(std::string const& url, std::string const& directoryIndex) {
    WebURLWalk walk;
    if (url.empty()) {
        walk.status = 400;
        return walk;
    }
    // A query does nothing for a file: the walk ends at "?" and the rest is
    // dropped, so "/?x=1" serves the directory index as "/" does.
    size_t const query = url.find('?');
    walk.cutURL = url.substr(0, query);
    size_t pos = 1;
    for (;;) {
        size_t end = pos;
        while (end < url.size() && url[end] != '/' && url[end] != '?')
            ++end;
        bool const last = end >= url.size() || url[end] == '?';
        char const* const text = url.data() + (pos < url.size() ? pos : url.size());
        int32_t const length = static_cast<int32_t>(end > pos ? end - pos : 0);
        // The call without a buffer only measures, so that the name can be sized before it is
        // decoded.
        int32_t const decodedLength = WebServerDecodeURL(text, length, nullptr);
        if (decodedLength > 255) {
            walk.status = 414;
            return walk;
        }
        std::string name;
        if (decodedLength == 0 && last) {
            name = directoryIndex;
        } else {
            name.resize(static_cast<size_t>(decodedLength));
            WebServerDecodeURL(text, length, name.data());
            // Tested after decoding, because an encoded slash or dot does not show before it.
            if (name == "." || name == ".." || name.find('/') != std::string::npos ||
                name.find('\0') != std::string::npos) {
                walk.status = 404;
                return walk;
            }
            if (name == kFPPFakeFileName) {
                walk.probe = true;
                walk.status = 200;
                return walk;
            }
            // An empty name in the middle, as in "/a//b"; an empty last one has become the
            // directory index above.
            if (name.empty()) {
                walk.status = 500;
                return walk;
            }
        }
        walk.components.push_back(name);
        if (last)
            return walk;
        pos = end + 1;
    }
}

MgErr WebServerSendFile(WebConnInfo* conn) {
    WebURLWalk const walk = WebServerWalkURL(conn->url, gWeb.settings.directoryIndex);
    if (walk.probe) {
        conn->status = 200;
        WebServerQueueReply(conn, nullptr, WebTextSource(kFPPProbeText), true);
        return WebServerStartWrite(conn, 1, kWebLogBytes);
    }
    // 500 is preset for the failures that follow until the file is looked for.
    conn->status = walk.status ? walk.status : 500;
    if (walk.status || !gWeb.rootPath)
        return WebServerSendErrorReply(conn);
    PathHolder path;
    // FPathToPath replaces the handle it is given by a copy. The holder gets it only after
    // success, or its destructor would free the server's own root path.
    Path_t** copy = gWeb.rootPath;
    if (FPathToPath(&copy) != mgNoErr)
        return WebServerSendErrorReply(conn);
    path.p = copy;
    for (std::string const& name : walk.components) {
        if (FAppendCStrName(path.p, name.c_str()) != mgNoErr)
            return WebServerSendErrorReply(conn);
    }
    char name[kFileSystemStringSize] = {};
    WebCachedFile found;
    bool const named = FPathToFileSystemCStr(path.p, name) == mgNoErr;
    if (!named || !WebFileCacheLookUp(name, &found)) {
        PathHolder real;
        int32_t const kind = ConfinedKind(path.p, &real);
        if (kind == kFDirectory) {
            conn->status = 301;
            // With the slash the next request ends in an empty name, which leads to the directory
            // index: "/docs?x=1" is sent to "/docs/".
            conn->location = walk.cutURL + "/";
            WebServerQueueReply(conn, nullptr, nullptr, false);
            return WebServerStartWrite(conn, 1, kWebLogBytes);
        }
        // A path that leaves the root arrives here as kFNothing and gets the same 404 as a missing
        // file.
        if (kind != kFFile) {
            conn->status = 404;
            return WebServerSendErrorReply(conn);
        }
        // Only regular files are opened: opening a pipe would wait for a writer.
        if (FExistsNotRegular(real.p) || !named || WebFileCacheStore(name, real.p, &found) != mgNoErr) {
            conn->status = 403;
            return WebServerSendErrorReply(conn);
        }
    }
    // found.real belongs to the cache and is valid until the next store, so the file is opened
    // right away.
    File file = nullptr;
    if (found.size > INT32_MAX || FMOpen(&file, found.real, openReadOnly, denyWriteOnly) != mgNoErr) {
        conn->status = 403;
        return WebServerSendErrorReply(conn);
    }
    conn->lastModified = found.modSecs;
    conn->status = 200;
    // A walk with status 0 has at least one component, so back() is valid. The type follows the
    // requested name, not that of a link's target.
    std::string const mime = WebServerMimeTypeForName(walk.components.back());
    return WebServerSendFileReply(conn, mime.c_str(), file, found.size);
}
