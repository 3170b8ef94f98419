# korv_transcripts(<folder> [RUNNER <program> [ARGS <words...>]]): the *.txt transcripts in
# <folder> (relative to the calling CMakeLists.txt) become one CTest test, run by
# transcript_runner: each file, and each workspace section of it, against a fresh workspace
# holding every built-in command set. One process per folder: a checked runner costs more to
# start than most transcripts take to run, and a failure names its file and line. A RUNNER of a
# test folder's own (tests/transcript/runner.h) adds what its workspaces need beyond that.
function(korv_transcripts folder)
  cmake_parse_arguments(ARG "" "RUNNER" "ARGS" ${ARGN})
  if(NOT ARG_RUNNER)
    set(ARG_RUNNER transcript_runner)
  endif()
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  add_test(NAME transcript/${name} COMMAND ${ARG_RUNNER} ${ARG_ARGS} ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  set_tests_properties(transcript/${name} PROPERTIES ENVIRONMENT "KORVHOST_SYSDIR=${KORV_DATA_DIR}")
endfunction()
