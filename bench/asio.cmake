kz_add_bench(asio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/asio_bench.cpp LIBS drv_asio asio_test_rig)
