kz_add_bench(render_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp LIBS kz_common platform_win32_sim)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KZ_RENDER_BENCH_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(render_bench PRIVATE PkgConfig::KZ_RENDER_BENCH_CAIRO)
