/* The image-acquisition simulator of the instrument tests: an attribute
   getter and setter over a small table of attribute values per session,
   and controls to read what the setter received. Attributes 0x100 to 0x1FF
   hold 64-bit floats (passed by pointer), attribute 0x200 a string (a
   pointer to a long-string handle); every other attribute holds a 32-bit
   word, so that a Boolean attribute can hold 2. Exports the two attribute
   functions and the zbsim_image_ controls only. */
#include <stdint.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

enum { kAttrs = 16, kTextSize = 64, kFloatFirst = 0x100, kFloatLast = 0x1FF, kStringAttr = 0x200 };

typedef struct {
    int32_t cnt;
    unsigned char str[1];
} SimLStr;

static uint32_t g_session;
static uint32_t g_attr[kAttrs];
static uint64_t g_word[kAttrs];
static double g_float[kAttrs];
static int g_count;
static int g_sets;
static char g_text[kTextSize];

static int Slot(uint32_t attribute) {
    for (int i = 0; i < g_count; ++i)
        if (g_attr[i] == attribute)
            return i;
    if (g_count == kAttrs)
        return -1;
    g_attr[g_count] = attribute;
    g_word[g_count] = 0;
    g_float[g_count] = 0;
    return g_count++;
}

EXPORT int32_t zbsim_image_get(uint32_t session, uint32_t attribute, void* value) {
    int const i = Slot(attribute);
    g_session = session;
    if (i < 0 || attribute == kStringAttr)
        return -1;
    if (attribute >= kFloatFirst && attribute <= kFloatLast)
        memcpy(value, &g_float[i], sizeof(double));
    else {
        uint32_t const word = (uint32_t)g_word[i];
        memcpy(value, &word, sizeof word);
    }
    return 0;
}

EXPORT int32_t zbsim_image_set(uint32_t session, uint32_t attribute, uintptr_t value) {
    int const i = Slot(attribute);
    g_session = session;
    ++g_sets;
    if (i < 0)
        return -1;
    if (attribute >= kFloatFirst && attribute <= kFloatLast)
        memcpy(&g_float[i], (void const*)value, sizeof(double));
    else if (attribute == kStringAttr) {
        SimLStr* const* const* const handle = (SimLStr* const* const*)value;
        SimLStr const* const text = **handle;
        size_t const n = text->cnt < kTextSize - 1 ? (size_t)text->cnt : kTextSize - 1;
        memcpy(g_text, text->str, n);
        g_text[n] = '\0';
    } else
        g_word[i] = value;
    return 0;
}

/* Forgets every attribute and count. */
EXPORT void zbsim_image_reset(void) {
    g_count = 0;
    g_sets = 0;
    g_session = 0;
    g_text[0] = '\0';
}

/* Sets the word of a 32-bit attribute as a driver would. */
EXPORT void zbsim_image_put(uint32_t attribute, uint32_t word) {
    int const i = Slot(attribute);
    if (i >= 0)
        g_word[i] = word;
}

EXPORT uint64_t zbsim_image_word(uint32_t attribute) {
    int const i = Slot(attribute);
    return i < 0 ? 0 : g_word[i];
}

EXPORT int zbsim_image_sets(void) { return g_sets; }
EXPORT uint32_t zbsim_image_session(void) { return g_session; }
EXPORT char const* zbsim_image_text(void) { return g_text; }
