# Sets QOR_THIRD_PARTY_PREFIX to where scripts/build-third-party.sh installs
# the libraries it builds for the target `qor_third_party_target`:
# $QOR_THIRD_PARTY_DIR/<target>, or build/third-party/<target> in this
# checkout. The environment is read on every configure, so that a build tree
# and its try_compile projects agree, and so that two checkouts can share one
# prefix.
if(DEFINED ENV{QOR_THIRD_PARTY_DIR} AND NOT "$ENV{QOR_THIRD_PARTY_DIR}" STREQUAL "")
  set(qor_third_party_root "$ENV{QOR_THIRD_PARTY_DIR}")
else()
  get_filename_component(qor_third_party_root
    "${CMAKE_CURRENT_LIST_DIR}/../../build/third-party" ABSOLUTE)
endif()
set(QOR_THIRD_PARTY_PREFIX "${qor_third_party_root}/${qor_third_party_target}")

# Finds libraries, headers, CMake packages and pkg-config files only under
# the target's own roots given and in the prefix, never in the build
# machine's /usr, whose headers are not the target's; programs are the build
# machine's.
macro(qor_find_only_in_target_roots)
  set(CMAKE_FIND_ROOT_PATH ${ARGN} "${QOR_THIRD_PARTY_PREFIX}")
  set(CMAKE_PREFIX_PATH "${QOR_THIRD_PARTY_PREFIX}")
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  set(ENV{PKG_CONFIG_LIBDIR} "${QOR_THIRD_PARTY_PREFIX}/lib/pkgconfig")
endmacro()
