kz_add_bench(plugin_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugin_bench.cpp
             LIBS KXUSB0111Audio platform_coreaudio_sim platform_iousbhost_sim)
