# Test programs compile at -O0 (their time goes into compiling, not running) against one
# precompiled header shared by every program: GoogleTest, the common standard headers and the
# image classes. The libraries under test keep full optimisation.
# Test code compiles with one command line in every preset: -O0, without the build type's flags
# and without sanitizer checks (see KORV_CODE in CMakeLists.txt). The checked build therefore takes every test object and
# precompiled header from the compiler cache the release build has just filled; the sanitizers
# instrument the libraries, which is where the faults they look for live, and the test
# programs still link the sanitizer run-times.
function(korv_test_code target)
  set_target_properties(${target} PROPERTIES KORV_TEST_CODE ON)
endfunction()

add_library(korv_test_pch STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_pch.cpp)
korv_test_code(korv_test_pch)
target_link_libraries(korv_test_pch PUBLIC korv_core GTest::gtest)
target_compile_options(korv_test_pch PUBLIC -O0)
target_precompile_headers(korv_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_pch.h)

set(KORV_TEST_BATCH 0 CACHE STRING "Test files compiled together in one unit (0: a whole program)")

# korv_test_program(<name> SOURCES <files...> DEPS <targets...>): a GoogleTest program using the
# shared precompiled header.
function(korv_test_program name)
  cmake_parse_arguments(ARG "" "PCH" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_PCH)
    set(ARG_PCH korv_test_pch)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  korv_test_code(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${ARG_PCH} GTest::gtest GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM ${ARG_PCH})
  if(ARG_PCH STREQUAL "korv_test_pch")
    korv_quick_start(${name})
  endif()
  # A program's test files compile as one unit by default: each translation unit pays for loading
  # the large precompiled header, which costs more than most test files themselves. Their
  # file-local helpers therefore need distinct names.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORV_TEST_BATCH})
  # A source compiled once per instruction set includes itself again: it compiles alone.
  foreach(source IN LISTS ARG_SOURCES)
    file(STRINGS ${source} per_target REGEX "^#include <hwy/foreach_target.h>" LIMIT_COUNT 1)
    if(per_target)
      set_source_files_properties(${source} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # A fixture in an anonymous namespace is file-local by intent, also when batched.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
endfunction()

# korv_test(<name> DEPS <targets...> [PER_CASE]): one GoogleTest program from every .cpp of the
# calling folder, run by CTest as one test (the gtest output names the failing cases). PER_CASE
# makes every gtest case a CTest test of its own, for programs whose cases must fail alone.
function(korv_test name)
  cmake_parse_arguments(ARG "PER_CASE" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  korv_test_program(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  if(ARG_PER_CASE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "KORVHOST_SYSDIR=${KORV_DATA_DIR}")
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "KORVHOST_SYSDIR=${KORV_DATA_DIR}")
    if(name IN_LIST KORV_KERNEL_TESTS)
      set_tests_properties(${name} PROPERTIES LABELS kernels)
    endif()
  endif()
endfunction()

# korv_qt_test(<name> DEPS <targets...>): korv_test for widget tests. The program's main() makes
# one QApplication on the offscreen platform; QTest drives the widgets. Qt asks for
# position-independent code, so these programs share a precompiled header of their own, made
# position-independent and holding the Qt Widgets headers too.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test)
add_library(korv_qt_test_pch STATIC ${PROJECT_SOURCE_DIR}/tests/support/qt_test_pch.cpp)
korv_test_code(korv_qt_test_pch)
target_link_libraries(korv_qt_test_pch PUBLIC korv_test_pch Qt6::Widgets)
target_precompile_headers(korv_qt_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/qt_test_pch.h)
function(korv_qt_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  korv_test_program(${name} PCH korv_qt_test_pch SOURCES ${sources} ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
                    DEPS ${ARG_DEPS} Qt6::Widgets Qt6::Test)
  # Qt Test compiles the build folder into every file as QT_TESTCASE_BUILDDIR, which would keep
  # the checked build from taking these objects from the cache; nothing here looks test data up
  # through it, so it names the (preset-independent) source folder instead.
  set_target_properties(${name} PROPERTIES AUTOMOC ON QT_TESTCASE_BUILDDIR ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # The build's folders come in the environment (tests/support/run_folders.h), so the program
  # compiles alike in every build.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
                       "KORVHOST_SYSDIR=${KORV_DATA_DIR};KORV_ARTIFACTS_DIR=${CMAKE_BINARY_DIR}/artifacts;QT_QPA_PLATFORM=offscreen")
endfunction()

# korv_python_test_env(<tests...>): tests that start the embedded interpreter. It is never
# finalised, so at the end of the process it and NumPy still hold what the leak checker would
# report: a suppressions file names them alone, and full stacks (not the fast unwinder, which
# stops in their frames) let it match only what they allocate.
function(korv_python_test_env)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
               "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan_python.supp:fast_unwind_on_malloc=0")
endfunction()
