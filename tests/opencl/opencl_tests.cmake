include_guard(GLOBAL)
# korv_opencl_test(<name> <device> COMMAND <command...>): a CTest test of the OpenCL toolbox with
# the OpenCL environment <device> names:
#   POCL        the CPU driver alone (pocl.icd); skipped, saying why, without an OpenCL platform
#   NO_LOADER   a loader file that does not exist
#   NO_PLATFORM a loader that finds no driver (an empty vendor folder)
set(KORV_OPENCL_NO_VENDORS ${CMAKE_BINARY_DIR}/opencl-no-vendors CACHE INTERNAL "")
set(KORV_OPENCL_LEAKS ${CMAKE_CURRENT_LIST_DIR}/pocl_leaks.supp CACHE INTERNAL "")
file(MAKE_DIRECTORY ${KORV_OPENCL_NO_VENDORS})

function(korv_opencl_test name device)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  set(environment "KORVHOST_SYSDIR=${KORV_DATA_DIR}")
  if(device STREQUAL "POCL")
    # Each test has a kernel cache of its own in the build folder: the driver replaces a cache
    # file by removing it and renaming a new one in, and a program whose binary is fetched in that
    # gap gets one without its code, so tests running side by side must not share the cache.
    string(MAKE_C_IDENTIFIER "${name}" cache)
    list(APPEND environment "OCL_ICD_VENDORS=pocl.icd" "POCL_CACHE_DIR=${CMAKE_BINARY_DIR}/pocl-cache/${cache}"
         "LSAN_OPTIONS=suppressions=${KORV_OPENCL_LEAKS}")
    add_test(NAME ${name} COMMAND $<TARGET_FILE:opencl_gate> ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  elseif(device STREQUAL "NO_LOADER")
    list(APPEND environment "KORVHOST_OPENCL_LOADER=${CMAKE_BINARY_DIR}/no-such-folder/libOpenCL.so.1"
         "KORV_TEST_OPENCL_ABSENT=loader")
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  elseif(device STREQUAL "NO_PLATFORM")
    list(APPEND environment "OCL_ICD_VENDORS=${KORV_OPENCL_NO_VENDORS}" "KORV_TEST_OPENCL_ABSENT=platform")
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  else()
    message(FATAL_ERROR "korv_opencl_test: unknown device ${device}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# korv_opencl_transcripts(<folder> <device>): the *.txt transcripts of <folder> run in-process and
# against a real korvhost over TCP in both byte orders, with the OpenCL environment <device>; each
# section works in a fresh folder, so the files its cases write stay out of the build folder.
function(korv_opencl_transcripts folder device)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  korv_opencl_test(transcript/${name} ${device}
                   COMMAND $<TARGET_FILE:transcript_runner> --fresh-folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  file(GLOB transcripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.txt)
  foreach(transcript IN LISTS transcripts)
    file(RELATIVE_PATH file ${PROJECT_SOURCE_DIR}/tests ${transcript})
    foreach(order NetworkByteOrder NativeByteOrder)
      korv_opencl_test(transcript-tcp/${file}/${order} ${device}
                       COMMAND $<TARGET_FILE:e2e_transcript_runner> ${order} ${transcript})
    endforeach()
  endforeach()
endfunction()
