# korv_library(<name> DEPS <targets...>)
# One static library per source folder: every .cpp of the calling folder (not of sub-folders
# that are libraries of their own) goes in; a folder of headers alone is an interface library.
# Headers are included as "folder/file.h" from the root.
# The folder and the declared dependencies are recorded for the layer check (KorvLayers.cmake).
function(korv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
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

# korv_library_pchs(): gives every library that has no precompiled header yet the shared one of
# tools/compiler/library_pch.h. Called once all libraries exist, since a library may add options
# of its own (-O3) after korv_library: a header precompiled with other options than the unit's
# would be refused, so each set of library options gets a header target of its own, compiled once
# per build and reused by every library with those options.
function(korv_library_pchs)
  get_property(libraries GLOBAL PROPERTY KORV_LIBRARIES)
  set(option_sets "")
  foreach(name IN LISTS libraries)
    get_target_property(type ${name} TYPE)
    get_target_property(reused ${name} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR reused)
      continue()
    endif()
    get_property(options TARGET ${name} PROPERTY COMPILE_OPTIONS)
    get_property(definitions TARGET ${name} PROPERTY COMPILE_DEFINITIONS)
    get_property(pic TARGET ${name} PROPERTY POSITION_INDEPENDENT_CODE)
    string(MD5 key "${options}|${definitions}|${pic}")
    list(FIND option_sets ${key} index)
    if(index EQUAL -1)
      list(LENGTH option_sets index)
      list(APPEND option_sets ${key})
      set(pch korv_library_pch_${index})
      add_library(${pch} STATIC ${PROJECT_SOURCE_DIR}/tools/compiler/library_pch.cpp)
      target_include_directories(${pch} PRIVATE ${PROJECT_SOURCE_DIR})
      target_link_libraries(${pch} PRIVATE OpenMP::OpenMP_CXX)
      set_target_properties(${pch} PROPERTIES COMPILE_OPTIONS "${options}" COMPILE_DEFINITIONS "${definitions}"
                                              POSITION_INDEPENDENT_CODE "${pic}")
      target_precompile_headers(${pch} PRIVATE ${PROJECT_SOURCE_DIR}/tools/compiler/library_pch.h)
    endif()
    target_precompile_headers(${name} REUSE_FROM korv_library_pch_${index})
  endforeach()
endfunction()
