# Warnings and sanitizers applied to every target of the project.
add_library(morvane_build_flags INTERFACE)
target_compile_options(morvane_build_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wshadow>)
if(MORVANE_SANITIZE)
  target_compile_options(morvane_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(morvane_build_flags INTERFACE -fsanitize=address,undefined)
endif()
