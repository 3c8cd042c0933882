# Each library's headers are included as "<library>/<header>.h". Exposing the
# whole src/ folder for that would let any library include any other, so each
# library gets an include root of its own in the build tree, holding links to
# its public headers, those at the top of its source folder: including a
# header of a library that is not linked then fails to compile, and so does
# including one of a library's private headers, under internal/, from
# outside it. The library itself and its tests reach those through a second
# root, that of the target <target>-internal.
function(qor_own_include_root target library)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${library})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${library}/${name} SYMBOLIC)
  endforeach()

  set(internal_root ${CMAKE_CURRENT_BINARY_DIR}/include-internal)
  file(REMOVE_RECURSE ${internal_root})
  file(MAKE_DIRECTORY ${internal_root}/${library})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/internal)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/internal ${internal_root}/${library}/internal
      SYMBOLIC)
  endif()
  add_library(${target}-internal INTERFACE)
  target_include_directories(${target}-internal INTERFACE ${internal_root})
  target_link_libraries(${target}-internal INTERFACE ${target})

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root} PRIVATE ${internal_root})
  endif()
endfunction()
