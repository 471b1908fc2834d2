kz_add_bench(link_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_bench.cpp LIBS kz_link kz_link_testing)
