# Compiled code blocks made from freestanding C with the host compiler.
# Usage: zb_code_blob(NAME SOURCE file.c OUTPUT_DIR dir [INCLUDE_DIRS dir...] [DEPENDS file-or-target...])
#
# Writes OUTPUT_DIR/NAME.bin (the code block: header, code, data, code-end
# record) and OUTPUT_DIR/NAME.manifest (lines "name offset", decimal) and
# makes the target zb_blob_NAME; sets NAME_BIN, NAME_MANIFEST and NAME_TARGET
# in the caller's scope. The build step fails, naming the symbol, on any
# relocation that is not PC-relative, any undefined symbol and anything
# outside the block's one section.
#
# Blocks are made only where the engine runs them as native code:
# ZB_CODE_BLOBS_SUPPORTED, else ZB_CODE_BLOBS_SKIP_REASON says why not.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZB_CODE_BLOB_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/check-code-blob.py)
set(ZB_CODE_BLOB_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZBCodeBlob.ld)
set(ZB_CODE_BLOB_C_FLAGS -std=c11 -O2 -fPIC -fvisibility=hidden -ffreestanding -fno-builtin -nostdlib
    -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables -fcf-protection=none)
set(ZB_CODE_BLOB_LINK_FLAGS -nostdlib -static -Wl,--no-undefined -Wl,--build-id=none -Wl,-z,noexecstack
    -Wl,-T,${ZB_CODE_BLOB_LINKER_SCRIPT})

if(CMAKE_CROSSCOMPILING)
  set(ZB_CODE_BLOBS_SUPPORTED OFF)
  set(ZB_CODE_BLOBS_SKIP_REASON "compiled test code is x86-64 code, which a cross-compiled engine does not run")
elseif(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" OR NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZB_CODE_BLOBS_SUPPORTED OFF)
  set(ZB_CODE_BLOBS_SKIP_REASON "compiled test code is built only for x86-64 hosts")
elseif(NOT CMAKE_OBJCOPY OR NOT CMAKE_NM)
  set(ZB_CODE_BLOBS_SUPPORTED OFF)
  set(ZB_CODE_BLOBS_SKIP_REASON "objcopy and nm of the toolchain were not found")
else()
  set(ZB_CODE_BLOBS_SUPPORTED ON)
  set(ZB_CODE_BLOBS_SKIP_REASON "")
endif()

function(zb_code_blob name)
  cmake_parse_arguments(ZB "" "SOURCE;OUTPUT_DIR" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT ZB_CODE_BLOBS_SUPPORTED)
    message(FATAL_ERROR "zb_code_blob(${name}): ${ZB_CODE_BLOBS_SKIP_REASON}")
  endif()
  if(NOT ZB_SOURCE OR NOT ZB_OUTPUT_DIR)
    message(FATAL_ERROR "zb_code_blob(${name}): SOURCE and OUTPUT_DIR are required")
  endif()
  get_filename_component(source ${ZB_SOURCE} ABSOLUTE)
  get_property(slots_dir GLOBAL PROPERTY ZB_SLOTS_INCLUDE_DIR)
  set(base ${ZB_OUTPUT_DIR}/${name})
  set(includes)
  foreach(dir ${ZB_INCLUDE_DIRS} ${slots_dir} ${PROJECT_SOURCE_DIR}/src)
    list(APPEND includes -I${dir})
  endforeach()
  add_custom_command(OUTPUT ${base}.bin ${base}.manifest
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZB_OUTPUT_DIR}
    COMMAND ${CMAKE_C_COMPILER} ${ZB_CODE_BLOB_C_FLAGS} ${includes} -MD -MF ${base}.o.d -MT ${base}.bin
            -c ${source} -o ${base}.o
    COMMAND ${Python3_EXECUTABLE} ${ZB_CODE_BLOB_SCRIPT} object ${base}.o
    COMMAND ${CMAKE_C_COMPILER} ${ZB_CODE_BLOB_LINK_FLAGS} ${base}.o -o ${base}.elf
    COMMAND ${Python3_EXECUTABLE} ${ZB_CODE_BLOB_SCRIPT} image ${base}.elf
            --objcopy ${CMAKE_OBJCOPY} --nm ${CMAKE_NM} --bin ${base}.bin --manifest ${base}.manifest
    DEPENDS ${source} ${ZB_CODE_BLOB_SCRIPT} ${ZB_CODE_BLOB_LINKER_SCRIPT} zb_slots_header ${slots_dir}/ZBSlots.h ${ZB_DEPENDS}
    DEPFILE ${base}.o.d
    COMMENT "Building code block ${name}"
    VERBATIM)
  add_custom_target(zb_blob_${name} DEPENDS ${base}.bin ${base}.manifest)
  set_target_properties(zb_blob_${name} PROPERTIES ZB_BLOB_BIN ${base}.bin ZB_BLOB_MANIFEST ${base}.manifest)
  set(${name}_BIN ${base}.bin PARENT_SCOPE)
  set(${name}_MANIFEST ${base}.manifest PARENT_SCOPE)
  set(${name}_TARGET zb_blob_${name} PARENT_SCOPE)
endfunction()
