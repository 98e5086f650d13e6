# GLSL shaders compiled to SPIR-V at build time and embedded in a target.
#
# morvane_add_shader(<target> <name> <source> [DEFINES <NAME[=VALUE]>...])
#   compiles <source> (stage taken from its extension: .vert, .frag) with glslc into
#   ${CMAKE_CURRENT_BINARY_DIR}/shaders/<name>.spv.inc, a comma-separated list of 32-bit words
#   to be included inside a `std::uint32_t` array initialiser. Files the source #includes are
#   tracked through glslc's depfile, so editing a shared include rebuilds every user.
find_program(MORVANE_GLSLC glslc REQUIRED)

function(morvane_add_shader target name source)
  cmake_parse_arguments(ARG "" "" "DEFINES" ${ARGN})
  get_filename_component(source_path ${source} ABSOLUTE)
  get_filename_component(source_dir ${source_path} DIRECTORY)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/shaders)
  set(output ${out_dir}/${name}.spv.inc)
  set(define_flags)
  foreach(define IN LISTS ARG_DEFINES)
    list(APPEND define_flags -D${define})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${MORVANE_GLSLC} --target-env=vulkan1.3 -O -Werror -I ${source_dir} ${define_flags}
            -mfmt=num -MD -MF ${output}.d -MT ${output} -o ${output} ${source_path}
    DEPENDS ${source_path}
    DEPFILE ${output}.d
    COMMENT "Compiling shader ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  set_source_files_properties(${output} PROPERTIES HEADER_FILE_ONLY TRUE GENERATED TRUE)
  target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
