# korv_e2e_transcripts(): every *.txt transcript in a `transcripts` folder anywhere under tests/
# becomes two CTest tests that run it against a real korvhost over TCP, one per byte order. A
# glob, so a new folder of transcripts runs end to end without being listed.
function(korv_e2e_transcripts)
  file(GLOB_RECURSE transcripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.txt)
  list(FILTER transcripts INCLUDE REGEX "/transcripts/[^/]+\\.txt$")
  foreach(transcript IN LISTS transcripts)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${transcript})
    foreach(order NetworkByteOrder NativeByteOrder)
      add_test(NAME transcript-tcp/${name}/${order} COMMAND e2e_transcript_runner ${order} ${transcript})
      set_tests_properties(transcript-tcp/${name}/${order} PROPERTIES ENVIRONMENT "KORVHOST_SYSDIR=${KORV_DATA_DIR}")
    endforeach()
  endforeach()
endfunction()
