kz_add_bench(synth_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/synth_bench.cpp LIBS kz_editor platform_win32_sim)
target_compile_definitions(synth_bench PRIVATE KZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(synth_bench kz_pack kz_strings)
