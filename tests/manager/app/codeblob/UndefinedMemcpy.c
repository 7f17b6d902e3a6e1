/* A structure copy too large to inline: the compiler calls memcpy. */
typedef struct Big {
    char bytes[65536];
} Big;

void zb_copy(Big* to, const Big* from) {
    *to = *from;
}
