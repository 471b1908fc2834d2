kz_add_bench(wave_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_bench.cpp
             LIBS kz_editor platform_win32_sim platform_opengl_sim DRAW kz_draw_gl)
