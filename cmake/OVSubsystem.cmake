# One static library per subsystem folder, one test executable and one benchmark
# executable beside it. A folder may group its files in topic sub-folders; every
# sub-folder except testdata/ belongs to the same library. Sources are found by name
# so that adding a file needs no edit:
#   Name.cpp        -> the folder's library
#   Name_test.cpp   -> the folder's test executable (GoogleTest, run under Wine)
#   Name_bench.cpp  -> the folder's benchmark executable (Google Benchmark)
#   testdata/gen_*.py -> fixture generators run natively at build time; each is
#                        called as `python3 script OUTPUT_FOLDER`, the output folder
#                        being <build>/fixtures/<folder name>.
#
# ov_subsystem(NAME name [LIBS ...] [TEST_LIBS ...] [BENCH_LIBS ...] [SYSTEM_LIBS ...])
# Fixture generators run under Debian's own Python, where the test command installs
# the modules they use (python3-crcmod, python3-pil); a python3 earlier on PATH may
# lack them.
if(EXISTS /usr/bin/python3)
  set(OV_PYTHON /usr/bin/python3)
else()
  set(OV_PYTHON python3)
endif()

function(ov_subsystem)
  cmake_parse_arguments(OV "" "NAME" "LIBS;TEST_LIBS;BENCH_LIBS;SYSTEM_LIBS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER all_sources EXCLUDE REGEX "/testdata/")
  set(lib_sources)
  set(test_sources)
  set(bench_sources)
  foreach(source ${all_sources})
    if(source MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${source})
    elseif(source MATCHES "_bench\\.cpp$")
      list(APPEND bench_sources ${source})
    else()
      list(APPEND lib_sources ${source})
    endif()
  endforeach()

  if(lib_sources)
    add_library(${OV_NAME} STATIC ${lib_sources})
  else()
    add_library(${OV_NAME} INTERFACE)
  endif()
  if(lib_sources)
    target_link_libraries(${OV_NAME} PUBLIC ${OV_LIBS} ${OV_SYSTEM_LIBS})
  else()
    target_link_libraries(${OV_NAME} INTERFACE ${OV_LIBS} ${OV_SYSTEM_LIBS})
  endif()

  string(REPLACE "/" "_" folder_id "${OV_NAME}")
  set(fixture_dir ${CMAKE_BINARY_DIR}/fixtures/${folder_id})
  file(GLOB_RECURSE generators CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen_*.py)
  list(FILTER generators INCLUDE REGEX "/testdata/gen_[^/]*\\.py$")
  set(stamps)
  foreach(generator ${generators})
    get_filename_component(stem ${generator} NAME_WE)
    set(stamp ${fixture_dir}/${stem}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${fixture_dir}
      COMMAND ${OV_PYTHON} ${generator} ${fixture_dir}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${generator}
      COMMENT "Generating fixtures with ${stem}")
    list(APPEND stamps ${stamp})
  endforeach()

  if(test_sources)
    add_executable(${OV_NAME}_test ${test_sources})
    target_link_libraries(${OV_NAME}_test PRIVATE ${OV_NAME} ov_testsupport ${OV_TEST_LIBS} ov::gmock ov::gtest_main)
    if(stamps)
      add_custom_target(${OV_NAME}_fixtures ALL DEPENDS ${stamps})
      add_dependencies(${OV_NAME}_test ${OV_NAME}_fixtures)
    endif()
    # Test executables are built for both targets (the 32-bit build proves they compile
    # pointer-size clean) and run only as 64-bit programs.
    if(OV_TESTS)
      add_test(NAME ${folder_id} COMMAND ${OV_NAME}_test --gtest_brief=1)
      set_tests_properties(${folder_id} PROPERTIES
        TIMEOUT 900
        ENVIRONMENT "OV_FIXTURES=${fixture_dir};OV_SOURCE=${CMAKE_CURRENT_SOURCE_DIR};OV_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts/${folder_id};OV_MODULES=${CMAKE_BINARY_DIR}/bin")
    endif()
  endif()

  if(bench_sources AND OV_BENCHMARKS)
    add_executable(${OV_NAME}_bench ${bench_sources})
    target_link_libraries(${OV_NAME}_bench PRIVATE ${OV_NAME} ${OV_TEST_LIBS} ${OV_BENCH_LIBS} ov::benchmark_main)
    if(stamps)
      add_dependencies(${OV_NAME}_bench ${OV_NAME}_fixtures)
    endif()
  endif()
endfunction()

# A run-time module (DLL) built from one folder: every .cpp/.c not ending in _test or
# _bench, plus an optional .def file that fixes export names and ordinals.
# The DLL lands in <build>/bin so that tests and programs find the modules side by side.
#
# ov_module(NAME name OUTPUT_NAME FileName [LIBS ...] [SYSTEM_LIBS ...])
function(ov_module)
  cmake_parse_arguments(OV "" "NAME;OUTPUT_NAME" "LIBS;SYSTEM_LIBS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.def ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
  list(FILTER all_sources EXCLUDE REGEX "_(test|bench)\\.cpp$")
  add_library(${OV_NAME} SHARED ${all_sources})
  set_target_properties(${OV_NAME} PROPERTIES
    OUTPUT_NAME ${OV_OUTPUT_NAME}
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_libraries(${OV_NAME} PRIVATE ${OV_LIBS} ${OV_SYSTEM_LIBS})
endfunction()
