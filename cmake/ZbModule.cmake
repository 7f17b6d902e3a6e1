# One static library per source folder; every .cpp of the folder belongs to it.
function(zb_library name)
  cmake_parse_arguments(ZB "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ZB_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZB_ENGINE_LIBRARIES ${name})
endfunction()

# One test binary per test folder; every .cpp of the folder and of its
# subfolders belongs to it, except those under a testlib/ folder (libraries
# that the tests load, built on their own).
function(zb_test_suite name)
  cmake_parse_arguments(ZB "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(^|/)testlib/")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ZB_DEPS} zb_testsupport GTest::gtest GTest::gmock)
  # Symbols of the test binary are visible to the dynamic symbol look-up.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "ZB_TEST_SUITE=${name}")
endfunction()
