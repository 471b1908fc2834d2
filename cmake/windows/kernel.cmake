# The kernel driver Kxwm1103.sys (64-bit), against mingw-w64's DDK headers.
if(NOT KZ_WIN_BITS EQUAL 64)
  return()
endif()
kz_win_sources(kxwm_sources drivers/windows/kernel)
add_library(kxwm_objects OBJECT ${kxwm_sources})
target_include_directories(kxwm_objects SYSTEM BEFORE PRIVATE ${CMAKE_FIND_ROOT_PATH}/include/ddk)
target_include_directories(kxwm_objects PRIVATE ${KZ_SRC}/drivers/windows/kernel)
target_compile_options(kxwm_objects PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/ddk_prelude.h -fno-exceptions -fno-rtti -fno-stack-protector
                       -mno-red-zone -fno-asynchronous-unwind-tables)

# The import library of portcls.sys, from our list of its entry points.
set(portcls_lib ${CMAKE_CURRENT_BINARY_DIR}/libportcls.a)
add_custom_command(OUTPUT ${portcls_lib}
  COMMAND ${KZ_MINGW_TRIPLET}-dlltool -d ${CMAKE_CURRENT_SOURCE_DIR}/portcls.def -l ${portcls_lib}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/portcls.def
  COMMENT "Making the import library of portcls.sys")
add_custom_target(kxwm_portcls DEPENDS ${portcls_lib})

add_library(kxwm_guids OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/kxwm_guids.cpp)
target_include_directories(kxwm_guids SYSTEM BEFORE PRIVATE ${CMAKE_FIND_ROOT_PATH}/include/ddk)
target_compile_options(kxwm_guids PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/ddk_prelude.h)

# A native image with DriverEntry as its entry and only kernel-mode imports.
add_executable(Kxwm1103 $<TARGET_OBJECTS:kxwm_objects> $<TARGET_OBJECTS:kxwm_guids>)
add_dependencies(Kxwm1103 kxwm_portcls)
set_target_properties(Kxwm1103 PROPERTIES SUFFIX ".sys" LINKER_LANGUAGE CXX)
target_link_options(Kxwm1103 PRIVATE -shared -nostdlib -nostartfiles -Wl,--subsystem,native
                    -Wl,--entry,DriverEntry -Wl,--image-base,0x140000000 -Wl,--dynamicbase
                    -Wl,--nxcompat)
target_link_libraries(Kxwm1103 PRIVATE ntoskrnl hal usbd ks ${portcls_lib} gcc)
