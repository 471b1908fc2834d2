# The editor, "editor.exe" (32-bit), and the wave viewer, "ORVA WAVE VIEWER.exe", with
# their pack and string tables beside them.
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
foreach(folder common link gui editor)
  kz_win_sources(srcs source/${folder} EXCLUDE main.cpp mem_new.cpp)
  # The drawing backends are chosen by the program (below), not built into the library.
  list(FILTER srcs EXCLUDE REGEX "/source/common/(dl|gl)_[^/]*\\.cpp$")
  add_library(win_${folder} STATIC ${srcs})
  target_include_directories(win_${folder} PUBLIC ${KZ_SRC}/source/${folder})
  target_link_libraries(win_${folder} PUBLIC ${editor_libs})
  list(PREPEND editor_libs win_${folder})
endforeach()
target_sources(win_common PRIVATE ${fixfont_data})
# The ASIO host library has no Windows equivalent: ours, over the real registry and COM.
kz_win_sources(asio_host_srcs platform/asio)
add_library(win_asio_host STATIC ${asio_host_srcs})
target_include_directories(win_asio_host PUBLIC ${KZ_SRC}/platform/asio/include)
target_link_libraries(win_link PUBLIC win_asio_host)
# The wave viewer's window code and the editor call each other: one library.
kz_win_sources(wave_srcs source/wave EXCLUDE main.cpp)
target_sources(win_editor PRIVATE ${wave_srcs})
target_include_directories(win_editor PUBLIC ${KZ_SRC}/source/wave)
# The link and the editor call each other's parts; the linker sees them as one group.
target_link_libraries(win_common PUBLIC win_link win_gui win_editor)

# The display list drawn through GDI and GDI+ (the editor's), and OpenGL (the wave viewer's).
file(GLOB draw_dl_srcs ${KZ_SRC}/source/common/dl_*.cpp)
file(GLOB draw_gl_srcs ${KZ_SRC}/source/common/gl_*.cpp)
list(FILTER draw_dl_srcs EXCLUDE REGEX "_test\\.cpp$")
list(FILTER draw_gl_srcs EXCLUDE REGEX "_test\\.cpp$")
add_library(win_draw_dl OBJECT ${draw_dl_srcs})
target_link_libraries(win_draw_dl PUBLIC win_common)
add_library(win_draw_gl OBJECT ${draw_gl_srcs})
target_link_libraries(win_draw_gl PUBLIC win_common opengl32 gdi32)

add_executable(editor WIN32 ${KZ_SRC}/source/editor/main.cpp ${KZ_SRC}/source/common/mem_new.cpp
               ${KZ_SRC}/source/editor/editor.rc $<TARGET_OBJECTS:win_draw_dl>)
target_link_libraries(editor PRIVATE ${editor_libs} win_asio_host gdiplus msimg32 winmm comdlg32 comctl32
                      shell32 ole32 advapi32 gdi32 user32 ${KZ_WIN_STATIC})
target_include_directories(editor PRIVATE ${KZ_SRC}/source/editor)

add_executable(wave WIN32 ${KZ_SRC}/source/wave/main.cpp ${KZ_SRC}/source/common/mem_new.cpp
               ${KZ_SRC}/source/editor/editor.rc $<TARGET_OBJECTS:win_draw_gl>)
target_link_libraries(wave PRIVATE ${editor_libs} win_asio_host opengl32 gdiplus msimg32 winmm
                      comdlg32 comctl32 shell32 ole32 advapi32 gdi32 user32 ${KZ_WIN_STATIC})
target_include_directories(wave PRIVATE ${KZ_SRC}/source/editor)
set_target_properties(wave PROPERTIES OUTPUT_NAME "ORVA WAVE VIEWER")

# The pack and the string tables are data, the same for every build: the host tree's, laid
# out beside the program where it looks for them.
set(data)
foreach(file resource/pack.bin language/STRING_TABLE_en.zar language/STRING_TABLE_ja.zar)
  add_custom_command(OUTPUT ${KZ_WIN_BIN}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${KZ_HOST_TREE}/bin/${file} ${KZ_WIN_BIN}/${file}
    DEPENDS ${KZ_HOST_TREE}/bin/${file}
    COMMENT "Laying out ${file}")
  list(APPEND data ${KZ_WIN_BIN}/${file})
endforeach()
add_custom_target(editor_data ALL DEPENDS ${data})
add_dependencies(editor editor_data)
add_dependencies(wave editor_data)
