# korv_e2e_transcripts(<folder> ...): every *.txt transcript in each folder (relative to the
# calling CMakeLists.txt) becomes two CTest tests that run it against a real korvhost over TCP,
# one per byte order.
function(korv_e2e_transcripts)
  foreach(folder IN LISTS ARGN)
    file(GLOB transcripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.txt)
    foreach(transcript IN LISTS transcripts)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${transcript})
      foreach(order NetworkByteOrder NativeByteOrder)
        add_test(NAME transcript-tcp/${name}/${order} COMMAND e2e_transcript_runner ${order} ${transcript})
        set_tests_properties(transcript-tcp/${name}/${order} PROPERTIES ENVIRONMENT "KORVHOST_SYSDIR=${KORV_DATA_DIR}")
      endforeach()
    endforeach()
  endforeach()
endfunction()
