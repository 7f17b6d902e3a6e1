/* A compiled code block as one section at address 0: the eight header words,
 * the code and its constant and zero-filled data, the code-end record last.
 * Addresses are offsets into the block; the block runs read/execute. */
ENTRY(zb_init_code_ptrs)

PHDRS
{
    block PT_LOAD FLAGS(5);
}

SECTIONS
{
    .zb_code 0 : ALIGN(16)
    {
        QUAD(zb_init_code_ptrs)  /* 0: InitCodePtrs */
        QUAD(0x48583634)         /* 1: processor 'HX64' */
        QUAD(0)                  /* 2: relocation list: none */
        QUAD(0)                  /* 3: load address, written when bound */
        QUAD(0)
        QUAD(0x636F6465)         /* 5: "code" */
        QUAD(0)                  /* 6: the VI, written when bound */
        QUAD(zb_code_end)        /* 7: the code-end record */
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        *(.bss .bss.* COMMON)
        . = ALIGN(8);
        zb_code_end = .;
        QUAD(0x434F4445)         /* "CODE" */
        QUAD(0)                  /* the VI */
        QUAD(0)                  /* the callback table */
        QUAD(0)                  /* the type map */
        QUAD(zb_code_end)        /* its own offset */
    } :block

    /DISCARD/ : { *(.comment) *(.note.GNU-stack) *(.note.gnu.property) *(.note.gnu.build-id) }
}
