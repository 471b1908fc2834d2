# Resource scripts: kzrc (platform/win32/rc) turns a .rc script into a C++ source of tables
# that registers itself with the Win32 stand-in when the program starts.

# win32_add_resources(<target> <file.rc> [DEFINES <NAME[=value]>...] [INCLUDES <dir>...])
# Runs kzrc at build time and links the compiled tables into <target>, which must be an
# executable (a test program too): in a library the linker would drop the registration.
# Programs that compile the same script with the same options share one compiled table.
# The script is compiled again when it, kzrc, or a header or icon it reads changes.
function(win32_add_resources target script)
  cmake_parse_arguments(R "" "" "DEFINES;INCLUDES" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "win32_add_resources: ${target} is a ${type}; resources belong to an executable")
  endif()
  get_filename_component(script ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(stem ${script} NAME_WE)
  set(args)
  foreach(d ${R_DEFINES})
    list(APPEND args -D ${d})
  endforeach()
  foreach(i ${R_INCLUDES})
    get_filename_component(i ${i} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args -I ${i})
  endforeach()
  string(SHA1 key "${script};${args}")
  string(SUBSTRING ${key} 0 10 key)
  set(tables win32res_${stem}_${key})
  if(NOT TARGET ${tables})
    list(JOIN R_DEFINES " " shown)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${stem}_${key}_rc.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND kzrc ${args} -o ${out} --depfile ${out}.d ${script}
      DEPENDS kzrc ${script}
      DEPFILE ${out}.d
      COMMENT "Compiling ${stem}.rc ${shown}"
      VERBATIM)
    # Only the table types are needed, not the stand-in itself. The tables are the stand-in's
    # form of a compiled resource: the program's own sources never see their header.
    add_library(${tables} OBJECT ${out})
    target_include_directories(${tables} PRIVATE
      $<TARGET_PROPERTY:platform_win32,INTERFACE_INCLUDE_DIRECTORIES>
      $<TARGET_PROPERTY:platform_win32_internal,INTERFACE_INCLUDE_DIRECTORIES>)
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${tables}>)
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
