# The driver settings panel: Kxdp1103 (64-bit, for Kxwm1103) and Kxdp1127 (32-bit, for
# Kxwm1127), an MFC dialog program over our dialog class library on the real Win32 calls.
if(KZ_WIN_BITS EQUAL 64)
  set(model 1103)
else()
  set(model 1127)
endif()

# The class library, with its own entry point on Windows in place of the host's main() and
# test control.
kz_win_sources(mfc_sources platform/mfc EXCLUDE src/main.cpp src/sim_control.cpp)
add_library(win_mfc STATIC ${mfc_sources})
target_include_directories(win_mfc PUBLIC ${KZ_SRC}/platform/mfc/include
                           PRIVATE ${KZ_SRC}/platform/mfc/src)
target_link_libraries(win_mfc PUBLIC shell32 comctl32 advapi32 gdi32 user32)
# The entry point goes into the program itself: the run-time's start-up asks for it only
# after the libraries have been searched.
add_library(win_mfc_main OBJECT ${KZ_SRC}/platform/mfc/windows/winmain.cpp)
target_include_directories(win_mfc_main PRIVATE ${KZ_SRC}/platform/mfc/include
                           ${KZ_SRC}/platform/mfc/src)

set(tools ${KZ_SRC}/drivers/windows/tools)
add_executable(Kxdp${model} WIN32 ${tools}/panel_app.cpp ${tools}/panel_dlg.cpp
               ${tools}/panel_calc.cpp ${tools}/panel_device.cpp ${tools}/panel.rc
               $<TARGET_OBJECTS:win_mfc_main>)
target_include_directories(Kxdp${model} PRIVATE ${tools} ${KZ_SRC}/drivers/windows/kernel)
if(model EQUAL 1127)
  target_compile_definitions(Kxdp${model} PRIVATE KXDP_BUILD_1127)
endif()
target_link_options(Kxdp${model} PRIVATE -municode)
target_link_libraries(Kxdp${model} PRIVATE win_mfc ${KZ_WIN_STATIC})
