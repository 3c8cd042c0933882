# Each library's headers are included as "<library>/<header>.h". Exposing the
# whole src/ folder for that would let any library include any other, so each
# library gets an include root of its own in the build tree, holding a single
# link named after the library that points at its source folder: including a
# header of a library that is not linked then fails to compile.
function(qor_own_include_root target library)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include)
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${library} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
