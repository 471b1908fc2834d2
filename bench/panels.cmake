kz_add_bench(panels_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels_bench.cpp LIBS kz_editor kz_guitest)
target_compile_definitions(panels_bench PRIVATE KZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(panels_bench kz_pack)
