kz_add_bench(files_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_bench.cpp LIBS kz_common)
add_dependencies(files_bench kz_pack kz_strings)
target_compile_definitions(files_bench PRIVATE KZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
