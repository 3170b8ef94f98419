# The layer check: every "folder/file.h" a library includes must belong to the library itself or
# to one of its declared (transitive) dependencies, so a wrong include fails the build instead of
# quietly turning the graph upside down. korv_library records each library's folder and DEPS;
# this writes them out for cmake/check_layers.py, which runs as part of every full build.
function(korv_layer_check)
  get_property(libraries GLOBAL PROPERTY KORV_LIBRARIES)
  set(lines "")
  set(watched "")
  foreach(lib IN LISTS libraries)
    get_property(folder GLOBAL PROPERTY KORV_FOLDER_${lib})
    get_property(deps GLOBAL PROPERTY KORV_DEPS_${lib})
    set(korv_deps "")
    foreach(dep IN LISTS deps)
      if(dep IN_LIST libraries)
        list(APPEND korv_deps ${dep})
      endif()
    endforeach()
    list(JOIN korv_deps " " korv_deps)
    string(APPEND lines "${lib} ${folder} ${korv_deps}\n")
    file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND watched ${files})
  endforeach()
  set(map ${CMAKE_BINARY_DIR}/korv_layers.txt)
  file(CONFIGURE OUTPUT ${map} CONTENT "# library folder declared-dependencies...\n${lines}")
  korv_build_check(korv_layers "Checking the library layers" check_layers.py
                   ARGS ${PROJECT_SOURCE_DIR} ${map} DEPENDS ${map} ${watched})
endfunction()
