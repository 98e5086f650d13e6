# Benchmarks of the timeline model: parameter evaluation, retiming and volume envelopes.
file(GLOB models_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/models_*.cpp)
if(TARGET morvane::models)
  morvane_add_bench(models_bench SOURCES ${models_bench_sources} DEPS morvane::models)
endif()
