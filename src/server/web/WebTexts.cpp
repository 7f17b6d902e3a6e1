#include "server/web/WebTexts.h"

#include "editor/appres/AppResFiles.h"
#include "manager/resfile/ResourceManager.h"

namespace {

std::vector<std::string> const kNames = {"index.html", "webserver.log", "www"};

std::vector<std::string> const kMime = {
    "html", "text/html", "htm", "text/html", "txt", "text/plain", "css", "text/css",
    "js", "application/javascript", "json", "application/json", "xml", "text/xml",
    "gif", "image/gif", "jpg", "image/jpeg", "jpeg", "image/jpeg", "png", "image/png",
    "svg", "image/svg+xml", "ico", "image/x-icon", "pdf", "application/pdf",
    "zip", "application/zip", "wav", "audio/x-wav", "vi", "application/x-zembrol-vi",
};

// Items 1 to 10: the page head (code, text), the page end, other statuses,
// refused VI, refused host, missing VI, missing URL, over-long URL, internal
// error, method not implemented.
std::vector<std::string> const kPages = {
    "<HTML><HEAD><TITLE>%ld %s</TITLE></HEAD><BODY><H1>%ld %s</H1>\n",
    "</BODY></HTML>\n",
    "<P>The request \"%s\" could not be answered.</P>\n",
    "<P>Access to the panel of \"%s\" is not allowed.</P>\n",
    "<P>Host \"%s\" is not allowed to reach this server.</P>\n",
    "<P>The VI \"%s\" is not in memory.</P>\n",
    "<P>The URL \"%s\" was not found on this server.</P>\n",
    "<P>The URL \"%s\" is too long.</P>\n",
    "<P>The request \"%s\" met an internal error.</P>\n",
    "<P>The method of \"%s\" is not implemented.</P>\n",
};

bool ResourceItem(int32_t list, int32_t item, std::string* out) {
    RsrcFile_t* const file = AppResFile();
    unsigned char text[256] = {};
    if (!file || RGetIndString(file, text, list, item) != 0 || !text[0])
        return false;
    out->assign(reinterpret_cast<char const*>(text + 1), text[0]);
    return true;
}

}  // namespace

std::vector<std::string> const& WebNamesTexts() {
    return kNames;
}
std::vector<std::string> const& WebMimeTexts() {
    return kMime;
}
std::vector<std::string> const& WebPageTexts() {
    return kPages;
}

std::string WebNamesItem(int32_t item) {
    std::string text;
    if (ResourceItem(kWebNamesList, item, &text))
        return text;
    return item >= 1 && item <= static_cast<int32_t>(kNames.size()) ? kNames[static_cast<size_t>(item - 1)] : "";
}

std::vector<std::string> WebBuiltInMimeTypes() {
    std::vector<std::string> out;
    std::string text;
    for (int32_t item = 1; ResourceItem(kWebMimeList, item, &text); ++item)
        out.push_back(text);
    if (out.empty())
        out = kMime;
    return out;
}

std::string WebPageTemplate(int32_t item) {
    std::string text;
    if (ResourceItem(kWebPagesList, item, &text))
        return text;
    return item >= 1 && item <= static_cast<int32_t>(kPages.size()) ? kPages[static_cast<size_t>(item - 1)] : "";
}

std::string WebPageFormat(std::string const& format, std::vector<std::string> const& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        if (format[j] == 'l' && j + 1 < format.size())
            ++j;
        if (format[j] != 's' && format[j] != 'd') {
            out += format[i];
            continue;
        }
        if (next < args.size())
            out += args[next];
        ++next;
        i = j;
    }
    return out;
}
