# The editor, "editor.exe" (32-bit), with its pack and string tables beside it.
# The wave viewer ("ORVA WAVE VIEWER.exe") joins here when it is built.
if(NOT KZ_WIN_BITS EQUAL 32)
  return()
endif()

set(fixfont_data ${CMAKE_CURRENT_BINARY_DIR}/fix_font_data.cpp)
find_file(KZ_FIXFONT_SOURCE DejaVuSansMono.ttf
          PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(OUTPUT ${fixfont_data}
  COMMAND ${KZ_HOST_TREE}/tools/mkfixfont/mkfixfont ${KZ_FIXFONT_SOURCE} ${fixfont_data}
  DEPENDS ${KZ_HOST_TREE}/tools/mkfixfont/mkfixfont ${KZ_FIXFONT_SOURCE}
  COMMENT "Rendering the fixed fonts")

set(editor_libs)
foreach(folder common link gui wave editor)
  kz_win_sources(srcs source/${folder} EXCLUDE main.cpp mem_new.cpp)
  add_library(win_${folder} STATIC ${srcs})
  target_include_directories(win_${folder} PUBLIC ${KZ_SRC}/source/${folder})
  target_link_libraries(win_${folder} PUBLIC ${editor_libs})
  list(PREPEND editor_libs win_${folder})
endforeach()
target_sources(win_common PRIVATE ${fixfont_data})
# The link and the editor call each other's parts; the linker sees them as one group.
target_link_libraries(win_common PUBLIC win_link win_gui win_wave)

add_executable(editor WIN32 ${KZ_SRC}/source/editor/main.cpp ${KZ_SRC}/source/common/mem_new.cpp
               ${KZ_SRC}/source/editor/editor.rc)
target_link_libraries(editor PRIVATE ${editor_libs} gdiplus msimg32 winmm comdlg32 comctl32
                      shell32 ole32 advapi32 gdi32 user32 ${KZ_WIN_STATIC})
target_include_directories(editor PRIVATE ${KZ_SRC}/source/editor)

# The pack and the string tables, laid out beside the program where it looks for them.
set(pack ${KZ_WIN_BIN}/resource/pack.bin)
add_custom_command(OUTPUT ${pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KZ_WIN_BIN}/resource
  COMMAND ${KZ_HOST_TREE}/tools/mkpack/mkpack ${KZ_SRC}/assets
          /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ${pack}
  DEPENDS ${KZ_HOST_TREE}/tools/mkpack/mkpack ${KZ_SRC}/assets/patches/default.txt
          ${KZ_SRC}/assets/patches/presets.txt
  COMMENT "Building resource/pack.bin")
set(zars)
foreach(lang en ja)
  set(out ${KZ_WIN_BIN}/language/STRING_TABLE_${lang}.zar)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KZ_WIN_BIN}/language
    COMMAND ${KZ_HOST_TREE}/tools/mkzar/mkzar ${KZ_SRC}/assets/strings/${lang}.txt ${out}
    DEPENDS ${KZ_HOST_TREE}/tools/mkzar/mkzar ${KZ_SRC}/assets/strings/${lang}.txt
    COMMENT "Building language/STRING_TABLE_${lang}.zar")
  list(APPEND zars ${out})
endforeach()
add_custom_target(editor_data ALL DEPENDS ${pack} ${zars})
add_dependencies(editor editor_data)
