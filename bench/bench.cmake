# Benchmarks (Google Benchmark), built but never run as tests: figures come
# from a release build (cmake --preset release). gdi_bench times the GDI calls
# of a tick; kibbo_bench times Pet::BlendFrame and one whole compose step;
# x11_scale_bench times the X11 host's enlarging of a paint at a scale.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET winapi_sim AND TARGET winapi_core)
  add_executable(gdi_bench ${CMAKE_SOURCE_DIR}/bench/gdi_bench.cpp)
  target_include_directories(gdi_bench PRIVATE ${CMAKE_SOURCE_DIR}/winapi)
  target_link_libraries(gdi_bench PRIVATE winapi_sim winapi_core kibbo_res_embed benchmark::benchmark)
  add_dependencies(gdi_bench kibbo_res)
  if(TARGET kibbo_program)
    add_executable(kibbo_bench ${CMAKE_SOURCE_DIR}/bench/compose_bench.cpp)
    target_include_directories(kibbo_bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/winapi)
    target_link_libraries(kibbo_bench PRIVATE kibbo_program winapi_sim winapi_core kibbo_res_embed
                                              benchmark::benchmark)
    add_dependencies(kibbo_bench kibbo_res)
  endif()
endif()


if(benchmark_FOUND AND TARGET winapi_x11 AND TARGET winapi_core)
  add_executable(x11_scale_bench ${CMAKE_SOURCE_DIR}/bench/scale_bench.cpp)
  target_link_libraries(x11_scale_bench PRIVATE winapi_x11 winapi_core winapi_x11 kibbo_res_embed
                                                benchmark::benchmark)
  add_dependencies(x11_scale_bench kibbo_res)
endif()
