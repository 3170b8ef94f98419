# korv_compiler_huge_pages(<out-var>): with KORV_COMPILER_HUGE_PAGES on, the environment words
# that let the build's compiler and linker processes use transparent huge pages
# (tools/compiler/compiler_huge_pages.cpp says why); otherwise, and where the preload library
# cannot be built, nothing. Off by default: a build tool preloaded into the compiler is a choice
# for the machines where page faults are dear, not a default. The library is built at configure
# time either way, before anything it speeds up, so its test runs; KORV_COMPILER_HUGE_PAGES_LIBRARY
# names it.
option(KORV_COMPILER_HUGE_PAGES "Let the compiler and linker use transparent huge pages" OFF)

function(korv_compiler_huge_pages out)
  set(${out} "" PARENT_SCOPE)
  set(KORV_COMPILER_HUGE_PAGES_LIBRARY "" PARENT_SCOPE)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
  endif()
  set(source ${PROJECT_SOURCE_DIR}/tools/compiler/compiler_huge_pages.cpp)
  set(library ${CMAKE_BINARY_DIR}/tools/libkorv_compiler_huge_pages.so)
  if(NOT EXISTS ${library} OR ${source} IS_NEWER_THAN ${library})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -O2 -Wall -Wextra -shared -fPIC -o ${library} ${source}
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
    if(failed)
      message(STATUS "Compiler huge pages: not used (${errors})")
      file(REMOVE ${library})
      return()
    endif()
  endif()
  set(KORV_COMPILER_HUGE_PAGES_LIBRARY ${library} PARENT_SCOPE)
  if(KORV_COMPILER_HUGE_PAGES)
    set(${out} "LD_PRELOAD=${library}" "GLIBC_TUNABLES=glibc.malloc.hugetlb=1" PARENT_SCOPE)
  endif()
endfunction()
