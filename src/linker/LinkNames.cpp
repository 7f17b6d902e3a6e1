/*
 * Splits a text at each ':' and appends the pieces to a list.
 */
#include "linker/LinkNames.h"

#include "manager/text/ZBSubString.h"

MgErr DelimitedNameToCPStrList(LStr const* text, CPStrList* list) {
    if (!list)
        return mgArgErr;
    if (!text || text->cnt <= 0)
        return mgNoErr;
    int32_t start = 0;
    // Running to cnt itself closes the last segment: "A:B" inserts "A" at 1 and "B" at 3.
    for (int32_t i = 0; i <= text->cnt; ++i) {
        if (i < text->cnt && text->str[i] != ':')
            continue;
        if (MgErr const err = list->Insert(ZBSubString(text->str + start, i - start), -1))
            return err;
        start = i + 1;
    }
    return mgNoErr;
}
