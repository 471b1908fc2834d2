kz_add_bench(alist_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/alist_bench.cpp LIBS kz_editor)
