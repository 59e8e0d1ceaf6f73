# Imported targets for the dependency builds under OV_DEPS_PREFIX. What only the benchmark
# programs link (OPTIONAL) may be missing until tools/bench has it built.
function(ov_import_static name lib)
  if(NOT EXISTS "${OV_DEPS_PREFIX}/lib/${lib}" AND NOT "${ARGN}" STREQUAL "OPTIONAL")
    message(FATAL_ERROR "${OV_DEPS_PREFIX}/lib/${lib} is missing; run tools/deps")
  endif()
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION "${OV_DEPS_PREFIX}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${OV_DEPS_PREFIX}/include")
endfunction()

ov_import_static(ov::cryptopp libcryptopp.a)
ov_import_static(ov::mpg123 libmpg123.a)
ov_import_static(ov::zlib libz.a)
set_property(TARGET ov::mpg123 PROPERTY INTERFACE_LINK_LIBRARIES shlwapi)
if(NOT OV_TESTS)
  # The 32-bit build makes what ships, which links none of the rest.
  return()
endif()
ov_import_static(ov::gtest libgtest.a)
ov_import_static(ov::gtest_main libgtest_main.a)
set_property(TARGET ov::gtest_main PROPERTY INTERFACE_LINK_LIBRARIES ov::gtest)
ov_import_static(ov::gmock libgmock.a)
set_property(TARGET ov::gmock PROPERTY INTERFACE_LINK_LIBRARIES ov::gtest)
if(OV_BENCHMARKS)
  ov_import_static(ov::benchmark libbenchmark.a OPTIONAL)
  set_property(TARGET ov::benchmark PROPERTY INTERFACE_LINK_LIBRARIES shlwapi)
  set_property(TARGET ov::benchmark APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS BENCHMARK_STATIC_DEFINE)
  ov_import_static(ov::benchmark_main libbenchmark_main.a OPTIONAL)
  set_property(TARGET ov::benchmark_main PROPERTY INTERFACE_LINK_LIBRARIES ov::benchmark)
endif()

if(OV_BENCHMARKS)
  # The XML benchmarks' peer.
  ov_import_static(ov::pugixml libpugixml.a OPTIONAL)
  # The tag benchmarks' peer.
  ov_import_static(ov::taglib libtag.a OPTIONAL)
  set_property(TARGET ov::taglib PROPERTY INTERFACE_LINK_LIBRARIES ov::zlib)
  set_property(TARGET ov::taglib APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS TAGLIB_STATIC)
  # The audio file benchmarks' peer.
  ov_import_static(ov::sndfile libsndfile.a OPTIONAL)
endif()
