kz_add_bench(gl_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gl_bench.cpp LIBS kz_common platform_opengl_sim
             DRAW kz_draw_gl)
