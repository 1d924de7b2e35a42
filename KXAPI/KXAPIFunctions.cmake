# The functions that make a user module; KXAPI_SOURCE_DIR is the folder of this file.
set(KXAPI_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

# kx_add_user_module(<target> [OUTPUT_DIR <dir>] [NO_VERSION_ENTRY] SOURCES <files...>):
# a loadable <target>.so built against the header, with the version entry unless told not to,
# written into dir (the build folder when none is given).
function(kx_add_user_module target)
  cmake_parse_arguments(ARG "NO_VERSION_ENTRY" "OUTPUT_DIR" "SOURCES" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(NOT ARG_NO_VERSION_ENTRY)
    list(APPEND sources ${KXAPI_SOURCE_DIR}/version_entry.c)
  endif()
  set(dir "${ARG_OUTPUT_DIR}")
  if(dir STREQUAL "")
    set(dir "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  add_library(${target} MODULE ${sources})
  kxapi_module_properties(${target} "${dir}")
endfunction()

# Header, no prefix, hidden symbols but the exported entries, output straight into dir (also
# under multi-configuration generators).
function(kxapi_module_properties target dir)
  target_include_directories(${target} PRIVATE ${KXAPI_SOURCE_DIR})
  if(TARGET kx_warnings)
    target_link_libraries(${target} PRIVATE kx_warnings)
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so" C_STANDARD 11 C_STANDARD_REQUIRED ON
                        C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
                        LIBRARY_OUTPUT_DIRECTORY "${dir}")
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY_${config} "${dir}")
  endforeach()
endfunction()
