kz_add_bench(kext_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/kext_bench.cpp LIBS kext_test_rig)
