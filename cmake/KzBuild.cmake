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

# Every test runs with a home and a runtime folder of the build tree's own, so that no test
# reads or writes the user's settings, registry file, documents or named objects. ctest makes
# the folders as it starts; the test command empties them before each run.
set(KZ_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(KZ_TEST_ENV_CHANGES
    HOME=set:${KZ_TEST_HOME}/home
    XDG_RUNTIME_DIR=set:${KZ_TEST_HOME}/run
    XDG_CONFIG_HOME=set:${KZ_TEST_HOME}/home/.config
    XDG_DATA_HOME=set:${KZ_TEST_HOME}/home/.local/share
    XDG_CACHE_HOME=set:${KZ_TEST_HOME}/home/.cache
    XDG_STATE_HOME=set:${KZ_TEST_HOME}/home/.local/state
    XDG_DOCUMENTS_DIR=unset:
    KZ_WIN32_RUNTIME_DIR=unset:)

# kz_test_environment(<file> <test-list>): writes a ctest include file that gives the tests
# named by <test-list> (a list, or a ${variable} reference that ctest expands) the folders above;
# the caller adds it to a folder's TEST_INCLUDE_FILES.
function(kz_test_environment file tests)
  file(GENERATE OUTPUT ${file} CONTENT
"file(MAKE_DIRECTORY [==[${KZ_TEST_HOME}/home]==])
if(NOT EXISTS [==[${KZ_TEST_HOME}/run]==])
  file(MAKE_DIRECTORY [==[${KZ_TEST_HOME}/run]==])
  file(CHMOD [==[${KZ_TEST_HOME}/run]==] DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
set(_kz_tests ${tests})
if(_kz_tests)
  set_tests_properties(\${_kz_tests} PROPERTIES ENVIRONMENT_MODIFICATION [==[${KZ_TEST_ENV_CHANGES}]==])
endif()
")
endfunction()

# kz_uses_common(<out> <targets...>): whether any of the targets links kz_common, directly
# or through the libraries it links (targets of later folders are not known yet and count
# as not linking it).
function(kz_uses_common out)
  set(todo ${ARGN})
  set(seen)
  set(found OFF)
  while(todo)
    list(POP_FRONT todo t)
    if(t STREQUAL "kz_common")
      set(found ON)
      break()
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND todo ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND todo ${iface})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# kz_link_draw(<target> [<backend>]): the drawing backend of a program (kz_draw_dl unless
# named; NONE for none). The backends are object libraries: their objects go into the
# program itself, as the window's context operations they define are called from kz_common.
function(kz_link_draw target)
  set(backend kz_draw_dl)
  if(ARGC GREATER 1)
    set(backend ${ARGV1})
  endif()
  if(NOT backend STREQUAL "NONE")
    target_link_libraries(${target} PRIVATE ${backend})
  endif()
endfunction()

# kz_add_test(<name> SOURCES <files...> LIBS <targets...> [DRAW <backend>]): a test of
# anything that draws gets the display-list backend unless DRAW names another (or NONE).
function(kz_add_test name)
  cmake_parse_arguments(T "" "DRAW" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(T_DRAW)
    kz_link_draw(${name} ${T_DRAW})
  else()
    kz_uses_common(draws ${T_LIBS})
    if(draws)
      kz_link_draw(${name})
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "KZ_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
  # After the discovered tests are known (the include file above runs first).
  kz_test_environment(${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake "\${${name}_TESTS}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
endfunction()

# kz_isolate_plain_tests(): the same folders for the tests of add_test (programs run as tests,
# fuzz smoke runs) of every folder. Called from the folder that joins the build last
# (cmake/test-env), as ctest must know those tests before it can change them.
function(kz_isolate_plain_tests)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(all)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
    list(APPEND all ${tests})
  endwhile()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/kz_plain_tests_env.cmake)
  kz_test_environment(${file} "[==[${all}]==]")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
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

# kz_folder_tests(<prefix> LIBS <targets...> [EXTRA <sources...>] [DRAW <backend>]): one test
# program per foo_test.cpp of the current folder (and src/), named <prefix>_foo_test.
function(kz_folder_tests prefix)
  cmake_parse_arguments(F "" "DRAW" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/src/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    kz_add_test(${prefix}_${stem} SOURCES ${t} ${F_EXTRA} LIBS ${F_LIBS} DRAW ${F_DRAW})
  endforeach()
endfunction()

# Fuzz targets need clang's libFuzzer: the sanitizer tree (clang) instruments all code
# for it, builds every target and runs each briefly as a test.
set(KZ_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/KzFuzzRun.cmake)
if(KZ_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(KZ_FUZZ ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
else()
  set(KZ_FUZZ OFF)
endif()

# kz_add_fuzz(<name> SOURCES <files...> LIBS <targets...> [RUNS <n>] [SEEDS <files or folders...>])
# SEEDS are real inputs (shipped tables, generated files of the build): the smoke run starts
# from a fresh copy of them, so that its short run mutates real input rather than noise.
function(kz_add_fuzz name)
  cmake_parse_arguments(F "" "RUNS" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT KZ_FUZZ)
    return()
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  kz_uses_common(draws ${F_LIBS})
  if(draws)
    kz_link_draw(${name})
  endif()
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  add_test(NAME ${name}.smoke
           COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${corpus}
                   "-DSEEDS=${F_SEEDS}" -DRUNS=${F_RUNS} -P ${KZ_FUZZ_RUNNER})
endfunction()

# kz_add_bench(<name> SOURCES <files...> LIBS <targets...> [DRAW <backend>]): a Google
# Benchmark program, built with everything else and run by hand; one that draws gets the
# display-list backend unless DRAW names another.
function(kz_add_bench name)
  cmake_parse_arguments(B "" "DRAW" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  if(B_DRAW)
    kz_link_draw(${name} ${B_DRAW})
  else()
    kz_uses_common(draws ${B_LIBS})
    if(draws)
      kz_link_draw(${name})
    endif()
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
