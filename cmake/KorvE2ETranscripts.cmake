# korv_e2e_transcripts(<folder> ... [ARGS <words...>] [ENVIRONMENT <variables...>]): every *.txt
# transcript in each folder (relative to the calling CMakeLists.txt) becomes two CTest tests that
# run it against a real korvhost over TCP, one per byte order. ARGS go to the runner before the
# byte order; ENVIRONMENT adds to the tests' environment.
function(korv_e2e_transcripts)
  cmake_parse_arguments(ARG "" "" "ARGS;ENVIRONMENT" ${ARGN})
  set(environment KORVHOST_SYSDIR=${KORV_DATA_DIR} ${ARG_ENVIRONMENT})
  foreach(folder IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB transcripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.txt)
    foreach(transcript IN LISTS transcripts)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${transcript})
      foreach(order NetworkByteOrder NativeByteOrder)
        add_test(NAME transcript-tcp/${name}/${order} COMMAND e2e_transcript_runner ${ARG_ARGS} ${order} ${transcript})
        set_tests_properties(transcript-tcp/${name}/${order} PROPERTIES ENVIRONMENT "${environment}")
      endforeach()
    endforeach()
  endforeach()
endfunction()
