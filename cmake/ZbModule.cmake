# One static library per source folder; every .cpp of the folder belongs to it.
function(zb_library name)
  cmake_parse_arguments(ZB "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A layer folder whose code all lives in its service folders: its name
    # stands for them.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ZB_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ZB_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZB_ENGINE_LIBRARIES ${name})
  if(ZB_LINK_CHECK)
    zb_link_check(${name})
  endif()
endfunction()

# The whole library linked as a shared object against only what its DEPS
# bring: a call into a folder it does not declare is an undefined symbol.
function(zb_link_check name)
  add_library(${name}_link_check SHARED ${PROJECT_SOURCE_DIR}/cmake/LinkCheck.cpp)
  target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  # Nothing runs or debugs the check: it keeps no debug sections.
  target_link_options(${name}_link_check PRIVATE -Wl,--no-undefined -Wl,--strip-debug)
endfunction()

# Test code builds in batches of files, over one precompiled header, at a
# light optimisation; the engine libraries it tests keep the preset's. A
# file joins a batch when its names live in "namespace ZB_FILE_LOCAL", which
# is unique to each file of a batch; any other file compiles alone.
set(ZB_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together as one unit")
function(zb_test_compile_options target)
  # Test fixtures in a file's namespace are bases of gtest's classes
  # declared in what is, in a batch, an included file.
  target_compile_options(${target} PRIVATE -Og $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endfunction()
function(zb_fast_test_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZB_TEST_UNITY_BATCH}
                                             UNITY_BUILD_UNIQUE_ID ZB_FILE_LOCAL)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    file(STRINGS ${source} local REGEX "^namespace ZB_FILE_LOCAL {" LIMIT_COUNT 1)
    if(NOT local)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  zb_test_compile_options(${target})
  # Once the folder has added all of the binary's sources.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zb_test_precompiled_header [[${target}]])")
endfunction()

# A test binary of C++ alone reuses the header precompiled by zb_testsupport;
# one with C files too precompiles its own, for its C++ files.
function(zb_test_precompiled_header target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(sources)
    target_precompile_headers(${target} PRIVATE
                              "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/tests/support/TestPrecompiled.h>")
  else()
    target_precompile_headers(${target} REUSE_FROM zb_testsupport)
  endif()
endfunction()

# One test binary per layer's test folder; every .cpp below it belongs to it,
# but for the libraries the tests load, under testlib/ folders, and the
# files named by EXCLUDE (programs of their own).
function(zb_test_suite name)
  cmake_parse_arguments(ZB "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/testlib/")
  foreach(file ${ZB_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ZB_DEPS} zb_testsupport GTest::gtest GTest::gmock)
  zb_fast_test_build(${name})
  # Symbols of the test binary are visible to the dynamic symbol look-up.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "ZB_TEST_SUITE=${name}")
endfunction()

# Links every engine library whole into the program, so that every module
# is in it whether the program calls it or not: external code binds to the
# exported functions at run time, and the census of hooks sees every slot.
function(zb_link_whole_engine target)
  get_property(libs GLOBAL PROPERTY ZB_ENGINE_LIBRARIES)
  set(archives)
  foreach(lib ${libs})
    list(APPEND archives $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive ${libs})
endfunction()

# Registers a test whose command runs with the engine's host root, the state
# folder and the home in a folder of its own under the build tree, never the
# user's (the test binaries' cases make fresh ones in their main), beside the
# ENVIRONMENT given.
function(zb_add_test name)
  cmake_parse_arguments(ZB "" "" "COMMAND;ENVIRONMENT;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND ${ZB_COMMAND})
  set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
  file(MAKE_DIRECTORY ${home}/root ${home}/state ${home}/home)
  list(APPEND ZB_ENVIRONMENT ZB_HOST_ROOT=${home}/root XDG_STATE_HOME=${home}/state HOME=${home}/home)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZB_ENVIRONMENT}")
  if(ZB_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ZB_LABELS}")
  endif()
endfunction()
