# korv_native_arch(<out-var>): the concrete flags -march=native stands for on this machine (the
# CPU name and every instruction-set switch, as the compiler driver expands them). Spelled out,
# they become part of each compile command, so ccache never hands objects built for one CPU to
# a machine with another.
function(korv_native_arch out)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -march=native -E -v -x c++ /dev/null -o /dev/null
                  ERROR_VARIABLE driver OUTPUT_QUIET RESULT_VARIABLE status)
  string(REGEX MATCH "[^\n]*cc1plus[^\n]*" cc1 "${driver}")
  if(NOT status EQUAL 0 OR NOT cc1 MATCHES " -march=")
    message(WARNING "Cannot resolve -march=native; building for the generic x86-64")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  separate_arguments(words UNIX_COMMAND "${cc1}")
  set(flags "")
  set(param FALSE)
  foreach(word IN LISTS words)
    if(param)
      list(APPEND flags "SHELL:--param ${word}")
      set(param FALSE)
    elseif(word STREQUAL "--param")
      set(param TRUE)
    elseif(word MATCHES "^-m(arch|tune)=|^-m(no-)?[a-z0-9]")
      list(APPEND flags ${word})
    endif()
  endforeach()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
