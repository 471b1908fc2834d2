# Warnings, sanitizers and the test helper shared by every target.

add_compile_options(-Wall -Wextra)
if(KZ_WERROR)
  add_compile_options(-Werror)
endif()

if(KZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# kz_add_test(<name> SOURCES <files...> LIBS <targets...>)
function(kz_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "KZ_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endfunction()

# kz_folder_sources(<out-var> [EXCLUDE <files...>]): the .cpp files of the current folder
# (and its src/ folder) that are neither tests nor fuzz targets, so that adding a source
# file needs no edit here.
function(kz_folder_sources out)
  cmake_parse_arguments(F "" "" "EXCLUDE" ${ARGN})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  list(FILTER found EXCLUDE REGEX "_(test|fuzz|bench)\\.cpp$")
  foreach(x ${F_EXCLUDE})
    list(REMOVE_ITEM found ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# kz_folder_tests(<prefix> LIBS <targets...> [EXTRA <sources...>]): one test program per
# foo_test.cpp of the current folder (and src/), named <prefix>_foo_test.
function(kz_folder_tests prefix)
  cmake_parse_arguments(F "" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/src/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    kz_add_test(${prefix}_${stem} SOURCES ${t} ${F_EXTRA} LIBS ${F_LIBS})
  endforeach()
endfunction()
