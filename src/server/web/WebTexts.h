// The web server's texts of the application's resource file, each with the
// built-in text used when the file lacks it: string list 26000 (directory
// index, log file name, root folder name), 26002 (extension and MIME-type
// pairs) and the error page templates of list 26010.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kWebNamesList = 26000;
inline constexpr int32_t kWebMimeList = 26002;
inline constexpr int32_t kWebPagesList = 26010;

// The lists as the project's resource file carries them, each used whole
// when the file lacks it.
std::vector<std::string> const& WebNamesTexts();
std::vector<std::string> const& WebMimeTexts();
std::vector<std::string> const& WebPageTexts();

std::string WebNamesItem(int32_t item);
std::vector<std::string> WebBuiltInMimeTypes();
// Item 1 to 10 of list 26010, a printf template.
std::string WebPageTemplate(int32_t item);
// The template with each "%s", "%d" or "%ld" replaced by the next argument
// (empty once they run out) and "%%" by "%"; a template from the file never
// reaches a printf.
std::string WebPageFormat(std::string const& format, std::vector<std::string> const& args);
