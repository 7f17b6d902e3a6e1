/*
 * Looks up an error format in the application's resource file, falls back to the caller's text,
 * and formats it with arg.
 */
#include "editor/appres/VIServerTexts.h"

#include <cstring>

#include "editor/appres/AppResFiles.h"
#include "manager/format/PrintfEntry.h"
#include "manager/resfile/ResourceManager.h"

void FillVIServerErrorText(unsigned char* errText, int32_t item, char const* fallback, void const* arg) {
    unsigned char format[256] = {};
    RsrcFile_t* const file = AppResFile();
    if (!file || RGetIndString(file, format, kVIServerErrorList, item) != mgNoErr || !format[0]) {
        // The length goes into one byte, so fallback must not exceed 255 characters.
        format[0] = static_cast<unsigned char>(std::strlen(fallback));
        std::memcpy(format + 1, fallback, format[0]);
    }
    PPrintfp(errText, format, arg);
}
