# Streamed model replies read by the Chat Completions client beside a plain download of the same bytes.
if(TARGET morvane::ai)
  find_package(CURL REQUIRED)
  pkg_check_modules(AI_BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  morvane_add_bench(ai_provider_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ai_provider_bench.cpp
    DEPS morvane::ai CURL::libcurl PkgConfig::AI_BENCH_HTTPLIB)
  target_include_directories(ai_provider_bench PRIVATE ${PROJECT_SOURCE_DIR}/libs/ai/tests)
endif()
