# korv_e2e_transcripts([<folder>...] [ARGS <words...>] [ENVIRONMENT <variables...>]): every *.txt
# transcript becomes two CTest tests that run it against a real korvhost over TCP, one per byte
# order. Without folders: every transcript in a `transcripts` folder anywhere under tests/ (a
# glob, so a new folder of transcripts runs end to end without being listed). With folders
# (relative to the calling CMakeLists.txt): the transcripts of those folders alone, for a family
# whose folders need a process or an environment of their own and so are not named
# `transcripts`. ARGS go to the runner before the byte order; ENVIRONMENT adds to the tests'.
function(korv_e2e_transcripts)
  cmake_parse_arguments(ARG "" "" "ARGS;ENVIRONMENT" ${ARGN})
  set(environment KORVHOST_SYSDIR=${KORV_DATA_DIR} ${ARG_ENVIRONMENT})
  if(ARG_UNPARSED_ARGUMENTS)
    set(transcripts)
    foreach(folder IN LISTS ARG_UNPARSED_ARGUMENTS)
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.txt)
      list(APPEND transcripts ${found})
    endforeach()
  else()
    file(GLOB_RECURSE transcripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.txt)
    list(FILTER transcripts INCLUDE REGEX "/transcripts/[^/]+\\.txt$")
  endif()
  foreach(transcript IN LISTS transcripts)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${transcript})
    foreach(order NetworkByteOrder NativeByteOrder)
      add_test(NAME transcript-tcp/${name}/${order} COMMAND e2e_transcript_runner ${ARG_ARGS} ${order} ${transcript})
      set_tests_properties(transcript-tcp/${name}/${order} PROPERTIES ENVIRONMENT "${environment}")
    endforeach()
  endforeach()
endfunction()
