# Move, trim, split, ripple delete, a paste of 500 clips and an import, each undone, on a project
# of 1,020 clips and one of 30,000 clips over 20 lanes; the long project's ratio to the short one.
if(TARGET morvane::engine AND TARGET morvane_desktop_core)
  morvane_add_bench(engine_scale_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_scale_bench.cpp
                    DEPS morvane::engine morvane::desktop_core)
endif()
