# Resource scripts: kzrc (platform/win32/rc) turns a .rc script into a C++ source of tables
# that registers itself with the Win32 stand-in when the program starts.

# win32_add_resources(<target> <file.rc> [DEFINES <NAME[=value]>...] [INCLUDES <dir>...])
# Runs kzrc at build time and adds the generated source to <target>, which must be an
# executable (a test program too): in a library the linker would drop the registration.
# The script is compiled again when it, kzrc, or a header or icon it reads changes.
function(win32_add_resources target script)
  cmake_parse_arguments(R "" "" "DEFINES;INCLUDES" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "win32_add_resources: ${target} is a ${type}; resources belong to an executable")
  endif()
  get_filename_component(script ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(stem ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_rc.cpp)
  set(args)
  foreach(d ${R_DEFINES})
    list(APPEND args -D ${d})
  endforeach()
  foreach(i ${R_INCLUDES})
    get_filename_component(i ${i} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args -I ${i})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND kzrc ${args} -o ${out} --depfile ${out}.d ${script}
    DEPENDS kzrc ${script}
    DEPFILE ${out}.d
    COMMENT "Compiling ${stem}.rc for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# win32_add_resources_to_tests(<prefix> <file.rc> [options as above]): the same for every
# <prefix>_*_test program kz_folder_tests made in the current folder.
function(win32_add_resources_to_tests prefix script)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    if(t MATCHES "^${prefix}_.*_test$")
      win32_add_resources(${t} ${script} ${ARGN})
    endif()
  endforeach()
endfunction()
