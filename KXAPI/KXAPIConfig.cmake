# find_package(KXAPI): user modules against an installed Kelvara Engine.
#   kx_add_user_module(<name> [OUTPUT_DIR <dir>] SOURCES <files...>) makes <name>.so;
#   KXAPI::KXAPI carries the include folder of KXAPI.h (KXAPI_INCLUDE_DIR) for targets of your own,
#   which then also need <KXAPI_INCLUDE_DIR>/version_entry.c among their sources.
get_filename_component(KXAPI_INCLUDE_DIR "${CMAKE_CURRENT_LIST_DIR}/../../kelvara/KXAPI" ABSOLUTE)
if(NOT EXISTS "${KXAPI_INCLUDE_DIR}/KXAPI.h")
  set(KXAPI_FOUND FALSE)
  set(KXAPI_NOT_FOUND_MESSAGE "KXAPI.h is missing from ${KXAPI_INCLUDE_DIR}")
  return()
endif()
# The version entry every module links is C.
get_property(kxapi_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
if(NOT "C" IN_LIST kxapi_languages)
  enable_language(C)
endif()
include("${KXAPI_INCLUDE_DIR}/KXAPIFunctions.cmake")
if(NOT TARGET KXAPI::KXAPI)
  add_library(KXAPI::KXAPI INTERFACE IMPORTED)
  set_target_properties(KXAPI::KXAPI PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KXAPI_INCLUDE_DIR}")
endif()
