# Helpers that give every library and test binary the same shape.
#
# morvane_add_library(<name> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#   builds libs/<name>/src/*.cpp into morvane_<name> (alias morvane::<name>),
#   with libs/<name>/include as its public include folder.
# morvane_add_tests(<name> [DEPS <targets...>])
#   builds libs/<name>/tests/*_test.cpp into <name>_tests and registers every test with CTest.
function(morvane_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(NOT sources)
    message(STATUS "libs/${name}: no sources yet, skipped")
    return()
  endif()
  add_library(morvane_${name} STATIC ${sources})
  add_library(morvane::${name} ALIAS morvane_${name})
  target_include_directories(morvane_${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(morvane_${name} PUBLIC ${ARG_DEPS} PRIVATE morvane_build_flags ${ARG_PRIVATE_DEPS})
endfunction()

set(MORVANE_UNITY_TEST_SUITES core decoder encoder engine jobs models settings shapes storage text)

function(morvane_add_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources OR NOT TARGET morvane_${name})
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  # Test sources of the suites listed in MORVANE_UNITY_TEST_SUITES are compiled a few at a time in
  # one unit: each source alone would parse the test framework and the library's headers again,
  # which is most of its compile time. A suite joins once its sources no longer repeat names.
  if(name IN_LIST MORVANE_UNITY_TEST_SUITES)
    set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A fixture in a source's anonymous namespace is, once included into the unit, "used from
    # another file" for GCC's subobject-linkage check; each source alone is fine.
    target_compile_options(${name}_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_link_libraries(${name}_tests PRIVATE morvane::${name} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main morvane_build_flags)
  target_compile_definitions(${name}_tests PRIVATE
    MORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MORVANE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata"
    MORVANE_TEST_MEDIA_DIR="${PROJECT_BINARY_DIR}/test-media")
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${name}
    DISCOVERY_TIMEOUT 60)
endfunction()

# morvane_add_bench(<name> SOURCES <files...> DEPS <targets...>): a Google Benchmark executable.
function(morvane_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main morvane_build_flags)
endfunction()
