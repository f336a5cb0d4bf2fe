# Every Windows program of the build, the tests' included, carries the
# manifest that makes UTF-8 its active code page (packaging/windows), so
# that a path beyond ASCII means the same to the C runtime's narrow calls
# as to the file system layer's wide ones. windres compiles it in.
enable_language(RC)
set(zantik_manifest ${PROJECT_SOURCE_DIR}/packaging/windows/zantik.manifest)
set(zantik_manifest_rc ${CMAKE_BINARY_DIR}/packaging/utf8_manifest.rc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/utf8_manifest.rc.in ${zantik_manifest_rc}
               @ONLY)
set_source_files_properties(${zantik_manifest_rc} PROPERTIES OBJECT_DEPENDS ${zantik_manifest})

function(zantik_add_manifests folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${zantik_manifest_rc})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(below ${folders})
    zantik_add_manifests(${below})
  endforeach()
endfunction()
zantik_add_manifests(${PROJECT_SOURCE_DIR})
