#!/usr/bin/env python3
"""Checks compiled code blocks and makes their image and manifest.

Usage:
    check-code-blob.py object OBJ
        fails on any relocation that is not PC-relative, any undefined symbol
        but the code-end record that the linker script lays down, and any
        symbol defined outside code, constant data, data and zero-filled data
    check-code-blob.py image ELF --objcopy OBJCOPY --nm NM --bin OUT --manifest OUT
        fails on anything loaded outside the one section at address 0, on any
        undefined symbol and on a code-end record that is not last; then
        writes the section's bytes (objcopy -O binary) and the offsets of the
        entry symbols (nm), one "name offset" line each, offsets in decimal,
        0 for an optional symbol that the code does not define

Every failure names the symbol (or the section where no symbol is there).
"""
import argparse
import os
import struct
import subprocess
import sys

SECTION = '.zb_code'
CODE_END = 'zb_code_end'
CODE_END_BYTES = 5 * 8
REQUIRED = ('zb_init_code_ptrs', 'zb_code_entry')
OPTIONAL = ('zb_resume', 'zb_retry')
OBJECT_SECTIONS = ('.text', '.rodata', '.data', '.bss')

# x86-64 relocation types by number; only the PC-relative ones are taken.
PC_RELATIVE = {2: 'R_X86_64_PC32', 4: 'R_X86_64_PLT32'}
RELOCATION_NAMES = {
    0: 'R_X86_64_NONE', 1: 'R_X86_64_64', 3: 'R_X86_64_GOT32', 5: 'R_X86_64_COPY',
    6: 'R_X86_64_GLOB_DAT', 7: 'R_X86_64_JUMP_SLOT', 8: 'R_X86_64_RELATIVE', 9: 'R_X86_64_GOTPCREL',
    10: 'R_X86_64_32', 11: 'R_X86_64_32S', 12: 'R_X86_64_16', 13: 'R_X86_64_PC16', 14: 'R_X86_64_8',
    15: 'R_X86_64_PC8', 19: 'R_X86_64_TLSGD', 20: 'R_X86_64_TLSLD', 21: 'R_X86_64_DTPOFF32',
    22: 'R_X86_64_GOTTPOFF', 23: 'R_X86_64_TPOFF32', 24: 'R_X86_64_PC64', 25: 'R_X86_64_GOTOFF64',
    26: 'R_X86_64_GOTPC32', 41: 'R_X86_64_GOTPCRELX', 42: 'R_X86_64_REX_GOTPCRELX',
}

SHT_SYMTAB, SHT_RELA, SHT_REL, SHT_NOBITS = 2, 4, 9, 8
SHF_ALLOC = 2
SHN_UNDEF, SHN_ABS, SHN_COMMON = 0, 0xFFF1, 0xFFF2
STT_SECTION, STT_FILE = 3, 4


class BlobError(Exception):
    pass


class Elf:
    """The sections, symbols and relocations of an ELF file of either class and byte order."""

    def __init__(self, path):
        with open(path, 'rb') as f:
            self.data = f.read()
        d = self.data
        if len(d) < 52 or d[:4] != b'\x7fELF' or d[4] not in (1, 2) or d[5] not in (1, 2):
            raise BlobError(f'{path}: not an ELF file')
        self.wide = d[4] == 2
        self.order = '<' if d[5] == 1 else '>'
        if self.wide:
            fields = self.unpack('HHIQQQIHHHHHH', 16)
        else:
            fields = self.unpack('HHIIIIIHHHHHH', 16)
        self.type, self.machine = fields[0], fields[1]
        shoff, shentsize, shnum, shstrndx = fields[5], fields[10], fields[11], fields[12]
        if shoff == 0 or shnum == 0 or shoff + shnum * shentsize > len(d):
            raise BlobError(f'{path}: no section table')
        layout = 'IIQQQQIIQQ' if self.wide else 'IIIIIIIIII'
        self.sections = []
        for i in range(shnum):
            name, kind, flags, addr, offset, size, link, info, align, entsize = self.unpack(
                layout, shoff + i * shentsize)
            if kind != SHT_NOBITS and offset + size > len(d):
                raise BlobError(f'{path}: section {i} lies outside the file')
            self.sections.append(dict(name=name, kind=kind, flags=flags, addr=addr, offset=offset,
                                      size=size, link=link, info=info, entsize=entsize))
        names = self.sections[shstrndx] if shstrndx < shnum else None
        for s in self.sections:
            s['name'] = self.string(names, s['name']) if names else ''
        self.symbols = []
        for s in self.sections:
            if s['kind'] == SHT_SYMTAB:
                self.symbols = self.read_symbols(s)
                break

    def unpack(self, layout, offset):
        fmt = self.order + layout
        if offset + struct.calcsize(fmt) > len(self.data):
            raise BlobError('ELF record lies outside the file')
        return struct.unpack_from(fmt, self.data, offset)

    def string(self, table, offset):
        start = table['offset'] + offset
        end = self.data.find(b'\0', start, table['offset'] + table['size'])
        if offset >= table['size'] or end < 0:
            raise BlobError('ELF name lies outside its string table')
        return self.data[start:end].decode('utf-8', 'replace')

    def read_symbols(self, table):
        strings = self.sections[table['link']]
        layout = 'IBBHQQ' if self.wide else 'IIIBBH'
        size = 24 if self.wide else 16
        symbols = []
        for i in range(table['size'] // size):
            fields = self.unpack(layout, table['offset'] + i * size)
            if self.wide:
                name, info, _, shndx, value, length = fields
            else:
                name, value, length, info, _, shndx = fields
            symbols.append(dict(name=self.string(strings, name), kind=info & 15, shndx=shndx,
                                value=value, size=length))
        return symbols

    def section_name(self, index):
        return self.sections[index]['name'] if index < len(self.sections) else f'section {index}'

    def symbol_label(self, symbol):
        if symbol['kind'] == STT_SECTION:
            return self.section_name(symbol['shndx'])
        return symbol['name']

    def holder(self, section, offset):
        """The symbol defined over offset in section, else the section's name."""
        for s in self.symbols:
            if s['shndx'] == section and s['kind'] not in (STT_SECTION, STT_FILE) and s['name'] and \
                    s['value'] <= offset < s['value'] + max(s['size'], 1):
                return s['name']
        return self.section_name(section)

    def relocations(self):
        for s in self.sections:
            if s['kind'] not in (SHT_RELA, SHT_REL):
                continue
            rela = s['kind'] == SHT_RELA
            layout = ('QQq' if rela else 'QQ') if self.wide else ('IIi' if rela else 'II')
            size = struct.calcsize(self.order + layout)
            for i in range(s['size'] // size):
                fields = self.unpack(layout, s['offset'] + i * size)
                offset, info = fields[0], fields[1]
                index, kind = (info >> 32, info & 0xFFFFFFFF) if self.wide else (info >> 8, info & 0xFF)
                if index >= len(self.symbols):
                    raise BlobError(f'relocation in {s["name"]} names no symbol')
                yield s['info'], offset, kind, self.symbols[index]


def check_object(path):
    elf = Elf(path)
    faults = []
    for section, offset, kind, target in elf.relocations():
        if kind not in PC_RELATIVE:
            name = RELOCATION_NAMES.get(kind, f'relocation type {kind}')
            faults.append(f'{elf.holder(section, offset)}: {name} to {elf.symbol_label(target)} '
                          'is not PC-relative')
    for s in elf.symbols:
        if not s['name'] or s['kind'] in (STT_SECTION, STT_FILE):
            continue
        if s['shndx'] == SHN_UNDEF:
            if s['name'] != CODE_END:
                faults.append(f'{s["name"]}: undefined')
        elif s['shndx'] == SHN_COMMON:
            continue
        elif s['shndx'] != SHN_ABS:
            section = elf.section_name(s['shndx'])
            if not any(section == p or section.startswith(p + '.') for p in OBJECT_SECTIONS):
                faults.append(f'{s["name"]}: in section {section}, outside the code block')
    for s in elf.sections:
        if s['flags'] & SHF_ALLOC and s['size'] and \
                not any(s['name'] == p or s['name'].startswith(p + '.') for p in OBJECT_SECTIONS):
            faults.append(f'{s["name"]}: a section outside the code block')
    return faults


def check_image(path):
    elf = Elf(path)
    faults = []
    block = None
    for index, s in enumerate(elf.sections):
        if s['name'] == SECTION:
            block = index
        elif s['flags'] & SHF_ALLOC and s['size']:
            holders = [x['name'] for x in elf.symbols if x['shndx'] == index and x['name']
                       and x['kind'] not in (STT_SECTION, STT_FILE)]
            faults.append(f'{", ".join(holders) or s["name"]}: outside the code block ({s["name"]})')
    if block is None:
        return None, [f'{SECTION}: missing']
    section = elf.sections[block]
    if section['addr'] != 0:
        faults.append(f'{SECTION}: at {section["addr"]:#x}, not at 0')
    for s in elf.symbols:
        if s['name'] and s['kind'] not in (STT_SECTION, STT_FILE) and s['shndx'] == SHN_UNDEF:
            faults.append(f'{s["name"]}: undefined')
    end = [s for s in elf.symbols if s['name'] == CODE_END and s['shndx'] == block]
    if not end:
        faults.append(f'{CODE_END}: missing')
    elif end[0]['value'] + CODE_END_BYTES != section['size']:
        faults.append(f'{CODE_END}: not the last record of the block')
    return section, faults


def read_offsets(nm, path):
    out = subprocess.run([nm, '-P', '--defined-only', path], check=True, capture_output=True, text=True).stdout
    offsets = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 3:
            offsets[fields[0]] = int(fields[2], 16)
    return offsets


def write_if_changed(path, data):
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)


def make_image(args):
    section, faults = check_image(args.elf)
    if faults:
        return faults
    offsets = read_offsets(args.nm, args.elf)
    missing = [name for name in REQUIRED if name not in offsets]
    if missing:
        return [f'{name}: missing' for name in missing]
    subprocess.run([args.objcopy, '-O', 'binary', '-j', SECTION, args.elf, args.bin + '.tmp'], check=True)
    with open(args.bin + '.tmp', 'rb') as f:
        image = f.read()
    os.remove(args.bin + '.tmp')
    if len(image) != section['size']:
        return [f'{SECTION}: image of {len(image)} bytes, section of {section["size"]}']
    write_if_changed(args.bin, image)
    lines = [f'size {len(image)}']
    lines += [f'{name} {offsets.get(name, 0)}' for name in REQUIRED + OPTIONAL + (CODE_END,)]
    write_if_changed(args.manifest, ''.join(line + '\n' for line in lines).encode())
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    modes = parser.add_subparsers(dest='mode', required=True)
    modes.add_parser('object').add_argument('object')
    image = modes.add_parser('image')
    image.add_argument('elf')
    for option in ('--objcopy', '--nm', '--bin', '--manifest'):
        image.add_argument(option, required=True)
    args = parser.parse_args()
    try:
        if args.mode == 'object':
            path, faults = args.object, check_object(args.object)
        else:
            path, faults = args.elf, make_image(args)
    except (BlobError, OSError, subprocess.CalledProcessError) as e:
        sys.stderr.write(f'check-code-blob: {e}\n')
        return 1
    for fault in faults:
        sys.stderr.write(f'{path}: {fault}\n')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
