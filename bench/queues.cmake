kz_add_bench(queues_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/queues_bench.cpp LIBS kz_common)
