# korv_transcripts(<folder>): every *.txt transcript in <folder> (relative to the calling
# CMakeLists.txt) becomes one CTest test, run by transcript_runner against a fresh workspace
# holding every built-in command set.
function(korv_transcripts folder)
  file(GLOB transcripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.txt)
  foreach(transcript IN LISTS transcripts)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${transcript})
    add_test(NAME transcript/${name} COMMAND transcript_runner ${transcript})
    set_tests_properties(transcript/${name} PROPERTIES ENVIRONMENT "KORVHOST_SYSDIR=${KORV_DATA_DIR}")
  endforeach()
endfunction()
