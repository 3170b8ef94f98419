# korv_library(<name> DEPS <targets...> [SEPARATE] [ALONE <files...>])
# One static library per source folder: every .cpp of the calling folder (not of sub-folders
# that are libraries of their own) goes in; a folder of headers alone is an interface library.
# Headers are included as "folder/file.h" from the root.
# The folder and the declared dependencies are recorded for the layer check (KorvLayers.cmake).
#
# The sources compile in unity batches of KORV_LIBRARY_BATCH files: most of a library source's
# compile time goes into parsing the headers it shares with its neighbours. Small batches keep a
# two-core machine busy and no heavy file holds up the others. SEPARATE compiles every source on
# its own (a folder that gains nothing); ALONE names the sources that must (the sources compiled
# once per instruction set always do). What one source keeps
# to itself must not reach the others of its batch: cmake/check_unity_batches.py, run by every
# full build (korv_unity_check), refuses shared file-local names and file-scope using-directives.
set(KORV_LIBRARY_BATCH 6 CACHE STRING "Library sources compiled together in one unit (1: each alone)")

function(korv_library name)
  cmake_parse_arguments(ARG "SEPARATE" "" "DEPS;ALONE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    list(TRANSFORM ARG_ALONE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    # A source compiled once per instruction set (it includes hwy/foreach_target.h, which
    # includes the source itself again) compiles alone.
    foreach(source IN LISTS sources)
      file(STRINGS ${source} per_target REGEX "^#include <hwy/foreach_target.h>" LIMIT_COUNT 1)
      if(per_target)
        list(APPEND ARG_ALONE ${source})
      endif()
    endforeach()
    list(REMOVE_ITEM sources ${ARG_ALONE})
    list(LENGTH sources batched)
    if(KORV_LIBRARY_BATCH GREATER 1 AND batched GREATER 1 AND NOT ARG_SEPARATE)
      set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORV_LIBRARY_BATCH})
      # A type in an anonymous namespace is file-local by intent, also when batched.
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
      # CMake names the batches unity_<n>_cxx.cxx, the sources taken in order.
      math(EXPR last "(${batched} + ${KORV_LIBRARY_BATCH} - 1) / ${KORV_LIBRARY_BATCH} - 1")
      foreach(n RANGE ${last})
        set_property(GLOBAL APPEND PROPERTY KORV_UNITY_FILES
                     ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/Unity/unity_${n}_cxx.cxx)
      endforeach()
      set_property(GLOBAL APPEND PROPERTY KORV_UNITY_SOURCES ${sources})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY KORV_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY KORV_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY KORV_DEPS_${name} ${ARG_DEPS})
endfunction()

# korv_unity_check(): the check of every library batch, part of every full build.
function(korv_unity_check)
  get_property(unity_files GLOBAL PROPERTY KORV_UNITY_FILES)
  get_property(unity_sources GLOBAL PROPERTY KORV_UNITY_SOURCES)
  if(NOT unity_files)
    return()
  endif()
  korv_build_check(korv_unity_check "Checking the library unity batches" check_unity_batches.py
                   ARGS ${unity_files} DEPENDS ${unity_files} ${unity_sources})
endfunction()

# korv_build_check(<target> <comment> <script> ARGS <args...> DEPENDS <files...> [OUTPUTS <files...>]):
# a check that every full build runs: cmake/<script> with the arguments, again whenever a file it
# reads changes. OUTPUTS names the files the script writes beside its verdict.
function(korv_build_check target comment script)
  cmake_parse_arguments(ARG "" "" "ARGS;DEPENDS;OUTPUTS" ${ARGN})
  set(stamp ${CMAKE_BINARY_DIR}/${target}.ok)
  add_custom_command(OUTPUT ${stamp} ${ARG_OUTPUTS}
                     COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/cmake/${script} ${ARG_ARGS}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${PROJECT_SOURCE_DIR}/cmake/${script} ${ARG_DEPENDS}
                     COMMENT "${comment}"
                     VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
