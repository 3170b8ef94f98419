# korv_transcripts(<folder>): the *.txt transcripts in <folder> (relative to the calling
# CMakeLists.txt) become one CTest test, run by transcript_runner: each file, and each workspace
# section of it, against a fresh workspace holding every built-in command set. One process per
# folder: a checked runner costs more to start than most transcripts take to run, and a failure
# names its file and line.
function(korv_transcripts folder)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  add_test(NAME transcript/${name} COMMAND transcript_runner ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  set_tests_properties(transcript/${name} PROPERTIES ENVIRONMENT "KORVHOST_SYSDIR=${KORV_DATA_DIR}")
endfunction()
