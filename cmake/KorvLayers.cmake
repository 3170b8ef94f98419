# The layer check: every "folder/file.h" a library includes must belong to the library itself or
# to a library of its link closure (its declared dependencies and theirs), every declared
# dependency must be included, and no library may include or depend on a higher layer, so a wrong
# include fails the build instead of quietly turning the graph upside down. korv_library records
# each library's folder and DEPS in the order the top CMakeLists.txt adds them, lowest layer
# first; this writes them out for cmake/check_layers.py, which runs as part of every full build
# and writes each library's link closure to korv_link_closures.txt in the build folder.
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
    # Dependencies a library gets from its kind (korv_qt_library's precompiled header): in the
    # closure, but no fault when nothing includes them.
    get_property(implicit GLOBAL PROPERTY KORV_IMPLICIT_DEPS_${lib})
    foreach(dep IN LISTS implicit)
      list(APPEND korv_deps +${dep})
    endforeach()
    list(JOIN korv_deps " " korv_deps)
    string(APPEND lines "${lib} ${folder} ${korv_deps}\n")
    file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND watched ${files})
  endforeach()
  set(map ${CMAKE_BINARY_DIR}/korv_layers.txt)
  set(closures ${CMAKE_BINARY_DIR}/korv_link_closures.txt)
  file(CONFIGURE OUTPUT ${map} CONTENT "# library folder declared-dependencies... (+: implied by its kind), lowest layer first\n${lines}")
  korv_build_check(korv_layers "Checking the library layers" check_layers.py
                   ARGS ${PROJECT_SOURCE_DIR} ${map} ${closures} DEPENDS ${map} ${watched} OUTPUTS ${closures})
endfunction()
