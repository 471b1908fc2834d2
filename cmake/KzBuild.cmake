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
