# Downloads over loopback beside the curl command line, and download-cache eviction over 50,000
# files beside a find walk; a plain program (each run is a child process so its CPU time and
# peak memory are its own).
if(TARGET morvane::cloud)
  add_executable(cloud_bench ${CMAKE_CURRENT_LIST_DIR}/cloud_bench.cpp)
  target_link_libraries(cloud_bench PRIVATE morvane::cloud PkgConfig::HTTPLIB Threads::Threads morvane_build_flags)
endif()
