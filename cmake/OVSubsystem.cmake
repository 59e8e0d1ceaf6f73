# One static library per subsystem folder, one test executable and one benchmark
# executable beside it. A folder may group its files in topic sub-folders; every
# sub-folder belongs to the same library except testdata/ and a sub-folder with a
# CMakeLists.txt of its own (a deliverable's thin program or plug-in, a module that
# tests load). Sources are found by name so that adding a file needs no edit:
#   Name.cpp        -> the folder's library
#   Name_test.cpp   -> the folder's test executable (GoogleTest, run under Wine)
#   Name_bench.cpp  -> the folder's benchmark executable (Google Benchmark)
#   testdata/gen_*.py -> fixture generators run natively at build time; each is
#                        called as `python3 script OUTPUT_FOLDER`, the output folder
#                        being <build>/fixtures/<folder name>.
# Test and benchmark executables and their fixtures are made only where tests run
# (OV_TESTS, the 64-bit build), the benchmarks only when asked for (tools/bench); the
# 32-bit build makes what ships (the package: package/).
#
# ov_subsystem(NAME name [LIBS ...] [TEST_LIBS ...] [BENCH_LIBS ...] [SYSTEM_LIBS ...]
#              [TEST_GROUPS group "Pattern:Pattern..." ...])
# TEST_GROUPS runs the tests of the test executable that a group's GoogleTest patterns
# name as a CTest entry of its own, <folder id>_<group>, beside the entry that runs all
# the others, so a long program's tests run side by side. The group runs a copy of the
# executable, <folder id>_<group>_test.exe, so that tools/wine-run gives it a Wine desktop
# of its own (a desktop is named after the program). A group holds only tests that share
# nothing with the program's other tests while both run (registry keys, files, named
# objects, ports, windows looked for by name); a new test belongs to the main entry unless
# a group's pattern names it.
# Fixture generators run under Debian's own Python, where the test command installs
# the modules they use (python3-crcmod, python3-pil); a python3 earlier on PATH may
# lack them.
if(EXISTS /usr/bin/python3)
  set(OV_PYTHON /usr/bin/python3)
else()
  set(OV_PYTHON python3)
endif()

# What every shipped program and library says of itself in its resources (its version
# block): the product's name and version come from the product data, the one place that
# names them, which the tools module reads at run time and the package's Install.xml
# repeats; the build configures again when it changes.
set(OV_PRODUCT_DATA ${CMAKE_SOURCE_DIR}/modules/tools/ProductData.ini)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OV_PRODUCT_DATA})
file(STRINGS ${OV_PRODUCT_DATA} product_lines REGEX "^(\\[.*\\]|Name=.*|Version=.*)$")
set(product_section "")
foreach(line IN LISTS product_lines)
  if(line MATCHES "^\\[(.*)\\]$")
    set(product_section "${CMAKE_MATCH_1}")
  elseif(product_section STREQUAL "Product" AND line MATCHES "^(Name|Version)=(.*)$")
    string(TOUPPER ${CMAKE_MATCH_1} key)
    set(OV_PRODUCT_${key} "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT OV_PRODUCT_NAME OR NOT OV_PRODUCT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "${OV_PRODUCT_DATA}: [Product] needs a Name and a Version of four numbers")
endif()
string(REPLACE "." ", " OV_PRODUCT_VERSION_NUMBERS "${OV_PRODUCT_VERSION}")
set(OV_PRODUCT_COMPANY "Orvane")

# The product's icons, drawn by package/draw_art.py into <build>/art: the programs'
# resources and the package's "Data\Default Art\" take them from there.
set(OV_ART_DIR ${CMAKE_BINARY_DIR}/art)
set(OV_ART_FILES ${OV_ART_DIR}/Application.ico ${OV_ART_DIR}/fileimage.ico ${OV_ART_DIR}/Setup.ico)
add_custom_command(OUTPUT ${OV_ART_FILES}
  COMMAND ${OV_PYTHON} ${CMAKE_SOURCE_DIR}/package/draw_art.py ${OV_ART_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/package/draw_art.py
  COMMENT "Drawing the product's icons")
add_custom_target(ov_art DEPENDS ${OV_ART_FILES})

# ov_product_resources(target FILE_NAME name DESCRIPTION text [ICON art] [EXECUTION_LEVEL level])
# gives a shipped program or library its version block (cmake/OVProductFile.rc.in); a
# program also its icon (ICON: Application or Setup, an icon of the art folder) and its
# application manifest (cmake/OVProgram.manifest.in) asking for EXECUTION_LEVEL
# (asInvoker or requireAdministrator).
function(ov_product_resources target)
  cmake_parse_arguments(OV_RC "" "FILE_NAME;DESCRIPTION;ICON;EXECUTION_LEVEL" "" ${ARGN})
  get_filename_component(OV_RC_INTERNAL_NAME ${OV_RC_FILE_NAME} NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_product.rc)
  set(depends)
  set(OV_RC_ICON_LINE "")
  set(OV_RC_MANIFEST_LINE "")
  if(OV_RC_FILE_NAME MATCHES "\\.exe$")
    if(NOT OV_RC_EXECUTION_LEVEL MATCHES "^(asInvoker|requireAdministrator)$" OR
       NOT "${OV_ART_DIR}/${OV_RC_ICON}.ico" IN_LIST OV_ART_FILES)
      message(FATAL_ERROR "${target}: a program needs ICON (an icon of ${OV_ART_DIR}) and EXECUTION_LEVEL")
    endif()
    set(OV_RC_FILE_TYPE VFT_APP)
    set(OV_RC_CONTENTS "its icon, application manifest and version block")
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/OVProgram.manifest.in ${manifest} @ONLY)
    # The icon group of the lowest number is the one the shell shows for the file;
    # manifest 1 (CREATEPROCESS_MANIFEST_RESOURCE_ID, of type 24, RT_MANIFEST) is the one
    # Windows reads as it starts a program.
    set(OV_RC_ICON_LINE "\n1 ICON \"${OV_ART_DIR}/${OV_RC_ICON}.ico\"\n")
    set(OV_RC_MANIFEST_LINE "1 24 \"${manifest}\"\n")
    list(APPEND depends ${OV_ART_FILES} ${manifest})
    add_dependencies(${target} ov_art)
  else()
    set(OV_RC_FILE_TYPE VFT_DLL)
    set(OV_RC_CONTENTS "its version block")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/OVProductFile.rc.in ${rc} @ONLY)
  if(depends)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
  endif()
  target_sources(${target} PRIVATE ${rc})
endfunction()

# Precompiled headers. A typical source file of ours is one or two thousand lines of its
# own over some 64,000 of windows.h and the COM headers our string header needs, which
# every compile parsed again; every target reads them from one precompiled header instead,
# made by a target of its own (from an empty source) that the others wait for. Only the
# system's headers are in it: GCC 12 does not keep the diagnostic pragmas of a header in
# its precompiled form, so the standard library's (and GoogleTest's, which includes it),
# whose pragmas silence false array-bounds and string-overflow warnings in its inline
# code, would turn those into errors under -Werror; and one of our headers would rebuild
# everything on any edit of it. Targets share the header as the flags that shape it agree
# (the definitions and warnings are the project's, set once in CMakeLists.txt);
# -Winvalid-pch, an error under -Werror, stops the build where they would not. The test
# programs' own sources read one of their own (below).
set(OV_PCH_SOURCE ${CMAKE_BINARY_DIR}/ov_pch.cpp)
file(CONFIGURE OUTPUT ${OV_PCH_SOURCE} CONTENT "")
add_library(ov_pch OBJECT ${OV_PCH_SOURCE})
target_precompile_headers(ov_pch PRIVATE <windows.h> <objidl.h> <oleauto.h>)

# The test programs' own sources read a precompiled header of their own that adds
# GoogleTest and the standard strings and vectors: parsing those took a third of a test
# object's compile. They compile at -Og, for code that runs once per test run: at -O2,
# optimising GoogleTest's expansions took a quarter to a third of their compile time, and
# -Og takes a quarter less than -O1; at -O0, each of the thousands of inline copies the
# tests instantiate stays a function of its own, and a test program took five times as
# long to link. The libraries they test keep the shipped -O2. As said above, GCC 12 leaves
# the standard library's diagnostic pragmas out of the precompiled header, so these
# sources, and only these, compile without the warnings those pragmas and full
# optimisation keep quiet: array bounds, string overflow and overread, and values that
# may be used uninitialised (at -Og GCC reports them falsely inside std::function and the
# regular expressions). The libraries, modules and programs, tested and shipped alike,
# keep them all.
if(OV_TESTS)
  set(OV_TEST_CXX_OPTIONS -Og -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-maybe-uninitialized)
  add_library(ov_test_pch OBJECT ${OV_PCH_SOURCE})
  target_link_libraries(ov_test_pch PRIVATE ov::gtest)
  target_compile_options(ov_test_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${OV_TEST_CXX_OPTIONS}>")
  target_precompile_headers(ov_test_pch PRIVATE
    <windows.h> <objidl.h> <oleauto.h> <string> <vector> <gtest/gtest.h>)
endif()

# ov_use_precompiled_headers(target [TEST]): the target's sources read the precompiled
# header; TEST marks a test program's own sources, which read the test programs' one.
function(ov_use_precompiled_headers target)
  cmake_parse_arguments(OV "TEST" "" "" ${ARGN})
  if(OV_TEST)
    target_precompile_headers(${target} REUSE_FROM ov_test_pch)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${OV_TEST_CXX_OPTIONS}>")
  else()
    target_precompile_headers(${target} REUSE_FROM ov_pch)
  endif()
  # The preprocessed source names the precompiled header instead of repeating its
  # contents, and ccache keys the compile on that file (with tools/lib/setup.sh's
  # sloppiness settings).
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endfunction()

function(ov_subsystem)
  cmake_parse_arguments(OV "" "NAME" "LIBS;TEST_LIBS;BENCH_LIBS;SYSTEM_LIBS;TEST_GROUPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER all_sources EXCLUDE REGEX "/testdata/")
  ov_exclude_own_targets(all_sources)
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
    ov_use_precompiled_headers(${OV_NAME})
  else()
    target_link_libraries(${OV_NAME} INTERFACE ${OV_LIBS} ${OV_SYSTEM_LIBS})
  endif()

  string(REPLACE "/" "_" folder_id "${OV_NAME}")
  set(fixture_dir ${CMAKE_BINARY_DIR}/fixtures/${folder_id})
  set(generators)
  if(OV_TESTS)
    file(GLOB_RECURSE generators CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen_*.py)
    list(FILTER generators INCLUDE REGEX "/testdata/gen_[^/]*\\.py$")
    ov_exclude_own_targets(generators)
  endif()
  set(stamps)
  foreach(generator ${generators})
    get_filename_component(stem ${generator} NAME_WE)
    # A generator may import its neighbours and the test server's modules (whose
    # catalogue some fixtures are made from): a change in any of them makes it run again.
    get_filename_component(generator_dir ${generator} DIRECTORY)
    file(GLOB generator_imports CONFIGURE_DEPENDS ${generator_dir}/*.py ${CMAKE_SOURCE_DIR}/testing/server/*.py)
    set(stamp ${fixture_dir}/${stem}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${fixture_dir}
      COMMAND ${OV_PYTHON} ${generator} ${fixture_dir}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${generator} ${generator_imports}
      COMMENT "Generating fixtures with ${stem}")
    list(APPEND stamps ${stamp})
  endforeach()

  if(test_sources AND OV_TESTS)
    add_executable(${OV_NAME}_test ${test_sources})
    target_link_libraries(${OV_NAME}_test PRIVATE ${OV_NAME} ov_testsupport ${OV_TEST_LIBS} ov::gmock ov_testmain)
    ov_use_precompiled_headers(${OV_NAME}_test TEST)
    if(stamps)
      add_custom_target(${OV_NAME}_fixtures ALL DEPENDS ${stamps})
      add_dependencies(${OV_NAME}_test ${OV_NAME}_fixtures)
    endif()
    set(entries)
    set(grouped)
    set(groups ${OV_TEST_GROUPS})
    while(groups)
      list(POP_FRONT groups group patterns)
      if(NOT patterns OR patterns MATCHES "^-|:-")
        message(FATAL_ERROR "${OV_NAME}: test group ${group} needs positive GoogleTest patterns")
      endif()
      set(copy $<TARGET_FILE_DIR:${OV_NAME}_test>/${folder_id}_${group}_test.exe)
      add_custom_command(TARGET ${OV_NAME}_test POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${OV_NAME}_test> ${copy})
      add_test(NAME ${folder_id}_${group}
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${copy} --gtest_brief=1 --gtest_filter=${patterns})
      list(APPEND entries ${folder_id}_${group})
      list(APPEND grouped ${patterns})
    endwhile()
    if(grouped)
      list(JOIN grouped ":" grouped)
      add_test(NAME ${folder_id} COMMAND ${OV_NAME}_test --gtest_brief=1 --gtest_filter=-${grouped})
    else()
      add_test(NAME ${folder_id} COMMAND ${OV_NAME}_test --gtest_brief=1)
    endif()
    list(APPEND entries ${folder_id})
    # Above tools/wine-run's own time-out (900 s): that one ends a hung program first and
    # shows its output and the tests it started last; CTest's kill would lose both. The
    # entries of one program share its fixtures and artifacts folders.
    set_tests_properties(${entries} PROPERTIES
      TIMEOUT 960
      ENVIRONMENT "OV_FIXTURES=${fixture_dir};OV_SOURCE=${CMAKE_CURRENT_SOURCE_DIR};OV_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts/${folder_id};OV_MODULES=${CMAKE_BINARY_DIR}/bin")
  endif()

  # Built only on request (tools/bench), from the objects of the test build.
  if(bench_sources AND OV_TESTS)
    add_executable(${OV_NAME}_bench EXCLUDE_FROM_ALL ${bench_sources})
    if(NOT TARGET ov_benchmarks)
      add_custom_target(ov_benchmarks)
    endif()
    add_dependencies(ov_benchmarks ${OV_NAME}_bench)
    target_link_libraries(${OV_NAME}_bench PRIVATE ${OV_NAME} ov_testsupport ${OV_TEST_LIBS} ${OV_BENCH_LIBS} ov::benchmark_main)
    ov_use_precompiled_headers(${OV_NAME}_bench)
    # Made on request, after a test build, by one command that waits for it: smaller
    # batches compile side by side and the first benchmark starts sooner. (A batch size
    # of 0, the check that a target's files compile as one, applies here too.)
    if(CMAKE_UNITY_BUILD_BATCH_SIZE GREATER 4)
      set_target_properties(${OV_NAME}_bench PROPERTIES UNITY_BUILD_BATCH_SIZE 4)
    endif()
    if(stamps)
      add_dependencies(${OV_NAME}_bench ${OV_NAME}_fixtures)
    endif()
  endif()
endfunction()

# ov_test_uses(test_target target...): the test program loads or starts these targets'
# outputs, so they are built before it links. A program among them is a dependency of
# the link alone: through add_dependencies every source of the test program would wait
# for it to be linked (an executable may generate sources), which held the compiles of
# the largest test programs back until the libraries were built.
function(ov_test_uses test_target)
  # Some of them are defined by folders that come later: the pairs are kept and applied
  # once every folder is read.
  foreach(target ${ARGN})
    set_property(GLOBAL APPEND PROPERTY OV_TEST_USES "${test_target}>${target}")
  endforeach()
  get_property(scheduled GLOBAL PROPERTY OV_TEST_USES_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY OV_TEST_USES_SCHEDULED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ov_apply_test_uses)
  endif()
endfunction()

function(ov_apply_test_uses)
  get_property(pairs GLOBAL PROPERTY OV_TEST_USES)
  foreach(pair ${pairs})
    string(REPLACE ">" ";" pair "${pair}")
    list(GET pair 0 test_target)
    list(GET pair 1 target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_property(TARGET ${test_target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${target}>)
    else()
      add_dependencies(${test_target} ${target})
    endif()
  endforeach()
endfunction()

# Leaves out of the list every file beneath a sub-folder of the current folder that has
# a CMakeLists.txt of its own: that folder is a target of its own.
function(ov_exclude_own_targets list_name)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(kept)
  foreach(file ${${list_name}})
    set(inside FALSE)
    foreach(own_list ${own_lists})
      get_filename_component(own_folder ${own_list} DIRECTORY)
      string(FIND "${file}" "${own_folder}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(NOT inside)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${list_name} ${kept} PARENT_SCOPE)
endfunction()

# The sources of a thin target: the folder's own .cpp, .c, .def and .rc files (not its
# sub-folders), tests and benchmarks left out.
function(ov_thin_sources out_name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.def ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
  list(FILTER sources EXCLUDE REGEX "_(test|bench)\\.cpp$")
  set(${out_name} ${sources} PARENT_SCOPE)
endfunction()

# A run-time module (DLL) built from one folder: every .cpp/.c/.rc not ending in _test
# or _bench, plus a .def file that fixes export names and ordinals. The DLL lands in
# <build>/bin so that tests and programs find the modules side by side.
#
# Two forms:
#   ov_module(NAME name OUTPUT_NAME FileName [LIBS ...] [SYSTEM_LIBS ...])
#     one of our stand-ins for the outside modules (modules/): its code is its folder.
#   ov_module(NAME name OUTPUT_NAME FileName PLUGIN LIBS deliverable [...] [SYSTEM_LIBS ...])
#     a deliverable's plug-in: the folder holds only the entry point, the exports, the
#     .def (required) and the resources; everything else is in the deliverable's library,
#     which the tests link. The .def names the exports plainly, as a host looks them up;
#     in the 32-bit build the linker binds such a name to the __stdcall function's
#     decorated symbol (Name@N), which it is told to do without a warning.
# A module the package ships names its DESCRIPTION, for its version block
# (ov_product_resources).
function(ov_module)
  cmake_parse_arguments(OV "PLUGIN" "NAME;OUTPUT_NAME;DESCRIPTION" "LIBS;SYSTEM_LIBS" ${ARGN})
  ov_thin_sources(all_sources)
  if(OV_PLUGIN)
    set(defs ${all_sources})
    list(FILTER defs INCLUDE REGEX "\\.def$")
    list(LENGTH defs def_count)
    if(NOT def_count EQUAL 1)
      message(FATAL_ERROR "plug-in ${OV_NAME}: ${CMAKE_CURRENT_SOURCE_DIR} needs exactly one .def file")
    endif()
  endif()
  add_library(${OV_NAME} SHARED ${all_sources})
  set_target_properties(${OV_NAME} PROPERTIES
    OUTPUT_NAME ${OV_OUTPUT_NAME}
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # Gives back, as the DLL is freed, what its own copy of the run time keeps for good
  # (core/modulerelease): hosts free a plug-in after every job.
  target_link_libraries(${OV_NAME} PRIVATE ${OV_LIBS} ${OV_SYSTEM_LIBS} ov_module_release)
  ov_use_precompiled_headers(${OV_NAME})
  if(OV_PLUGIN)
    target_link_options(${OV_NAME} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  if(OV_DESCRIPTION)
    ov_product_resources(${OV_NAME} FILE_NAME ${OV_OUTPUT_NAME}.dll DESCRIPTION "${OV_DESCRIPTION}")
  endif()
  ov_write_link_map(${OV_NAME} ${OV_OUTPUT_NAME}.dll)
endfunction()

# In the shipped form (CMakeLists.txt) a link writes its map, <build>/maps/<file>.map.
function(ov_write_link_map target file_name)
  if(OV_SHIPPED_FORM)
    target_link_options(${target} PRIVATE "-Wl,-Map=${CMAKE_BINARY_DIR}/maps/${file_name}.map")
  endif()
endfunction()

# A deliverable's program: a thin .exe of the folder's own files (entry point and
# resources: .cpp, .c, .rc), linking the deliverable's library where all its logic is.
# The entry point is wWinMain with WINDOWS (a window program), wmain without (a console
# program). The .exe lands in <build>/bin beside the modules it loads.
#
# A program the package ships names its DESCRIPTION, ICON and EXECUTION_LEVEL, for its
# version block, icon and manifest (ov_product_resources).
#
# ov_program(NAME name OUTPUT_NAME FileName [WINDOWS] [DESCRIPTION text ICON art EXECUTION_LEVEL level]
#            LIBS deliverable [...] [SYSTEM_LIBS ...])
function(ov_program)
  cmake_parse_arguments(OV "WINDOWS" "NAME;OUTPUT_NAME;DESCRIPTION;ICON;EXECUTION_LEVEL" "LIBS;SYSTEM_LIBS" ${ARGN})
  ov_thin_sources(all_sources)
  list(FILTER all_sources EXCLUDE REGEX "\\.def$")
  add_executable(${OV_NAME} ${all_sources})
  set_target_properties(${OV_NAME} PROPERTIES
    OUTPUT_NAME ${OV_OUTPUT_NAME}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(OV_WINDOWS)
    set_target_properties(${OV_NAME} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_options(${OV_NAME} PRIVATE -municode)
  target_link_libraries(${OV_NAME} PRIVATE ${OV_LIBS} ${OV_SYSTEM_LIBS})
  ov_use_precompiled_headers(${OV_NAME})
  if(OV_DESCRIPTION)
    ov_product_resources(${OV_NAME} FILE_NAME ${OV_OUTPUT_NAME}.exe DESCRIPTION "${OV_DESCRIPTION}"
                         ICON "${OV_ICON}" EXECUTION_LEVEL "${OV_EXECUTION_LEVEL}")
  endif()
  ov_write_link_map(${OV_NAME} ${OV_OUTPUT_NAME}.exe)
endfunction()
