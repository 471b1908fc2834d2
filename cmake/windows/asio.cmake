# The ASIO driver, one source for two in-process servers: Kxas1127.dll (64-bit) and
# Kxaw1127.dll (32-bit), each with its module definition file.
kz_win_sources(asio_sources drivers/windows/asio)
if(KZ_WIN_BITS EQUAL 64)
  set(build KXAS1127)
  set(file Kxas1127)
else()
  set(build KXAW1127)
  set(file Kxaw1127)
endif()
add_library(${build} SHARED ${asio_sources} ${KZ_SRC}/drivers/windows/asio/${file}.def)
target_include_directories(${build} PRIVATE ${KZ_SRC}/drivers/windows/asio
                           ${KZ_SRC}/drivers/windows/kernel ${KZ_SRC}/platform/asio/include)
if(KZ_WIN_BITS EQUAL 32)
  target_compile_definitions(${build} PRIVATE KXAS_BUILD_32)
endif()
set_target_properties(${build} PROPERTIES PREFIX "" OUTPUT_NAME ${file})
if(KZ_WIN_BITS EQUAL 32)
  target_link_options(${build} PRIVATE -Wl,--enable-stdcall-fixup)  # the .def names undecorated
endif()
target_link_libraries(${build} PRIVATE ole32 uuid winmm advapi32 user32 kernel32 ${KZ_WIN_STATIC})
