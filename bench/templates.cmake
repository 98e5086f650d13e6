# Benchmarks of templates: installing a bundle with 8 and 64 MiB of media, and filling every slot
# of a 200-slot template. The archive writer makes the bundles.
if(TARGET morvane::models)
  pkg_check_modules(BENCH_LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
  morvane_add_bench(templates_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/templates_bench.cpp
    DEPS morvane::models PkgConfig::BENCH_LIBARCHIVE)
endif()
