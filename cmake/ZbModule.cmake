# One static library per source folder; every .cpp of the folder belongs to it.
function(zb_library name)
  cmake_parse_arguments(ZB "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
  target_link_options(${name}_link_check PRIVATE -Wl,--no-undefined)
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
