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
