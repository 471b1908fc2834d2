kz_add_bench(asio_input_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/asio_input_bench.cpp LIBS kz_link platform_win32_sim)
