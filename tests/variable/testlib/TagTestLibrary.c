/* A stand-in for the tag library: it exports the entry points the binding
   looks up, without the one that ZB_TAG_LIB_WITHOUT names (1 to 5). */

#ifndef ZB_TAG_LIB_WITHOUT
#define ZB_TAG_LIB_WITHOUT 0
#endif

#define ZB_TAG_ENTRY(n, name) \
    int name(void) { return n; }

#if ZB_TAG_LIB_WITHOUT != 1
ZB_TAG_ENTRY(1, ql_tagger_zb_fpb_Initialize)
#endif
#if ZB_TAG_LIB_WITHOUT != 2
ZB_TAG_ENTRY(2, ql_tagger_zb_fpb_Finalize)
#endif
#if ZB_TAG_LIB_WITHOUT != 3
ZB_TAG_ENTRY(3, ql_tagger_zb_fpb_Connect)
#endif
#if ZB_TAG_LIB_WITHOUT != 4
ZB_TAG_ENTRY(4, ql_tagger_zb_fpb_Write)
#endif
#if ZB_TAG_LIB_WITHOUT != 5
ZB_TAG_ENTRY(5, ql_tagger_zb_fpb_Disconnect)
#endif
