/* Code that needs an absolute address patched in at load time. */
static const char* p = "x";

const char** zb_pointer(void) {
    return &p;
}
