# The driver settings panel: Kxdp1103 (64-bit, for Kxwm1103) and Kxdp1127 (32-bit, for
# Kxwm1127), an MFC dialog program over our dialog class library on the real Win32 calls.
if(KZ_WIN_BITS EQUAL 64)
  set(model 1103)
else()
  set(model 1127)
endif()
# The library's own entry point on Windows, in place of the host's main() and test control.
kz_win_sources(mfc_sources platform/mfc EXCLUDE src/main.cpp src/sim_control.cpp)
list(APPEND mfc_sources ${KZ_SRC}/platform/mfc/windows/winmain.cpp)
set(tools ${KZ_SRC}/drivers/windows/tools)
add_executable(Kxdp${model} WIN32 ${tools}/panel_app.cpp ${tools}/panel_dlg.cpp
               ${tools}/panel_calc.cpp ${tools}/panel_device.cpp ${mfc_sources} ${tools}/panel.rc)
target_include_directories(Kxdp${model} PRIVATE ${tools} ${KZ_SRC}/drivers/windows/kernel
                           ${KZ_SRC}/platform/mfc/include ${KZ_SRC}/platform/mfc/src)
if(model EQUAL 1127)
  target_compile_definitions(Kxdp${model} PRIVATE KXDP_BUILD_1127)
  set_property(SOURCE ${tools}/panel.rc APPEND PROPERTY COMPILE_DEFINITIONS KXDP_BUILD_1127)
endif()
target_link_options(Kxdp${model} PRIVATE -municode)
target_link_libraries(Kxdp${model} PRIVATE shell32 comctl32 advapi32 version gdi32 user32 ${KZ_WIN_STATIC})
