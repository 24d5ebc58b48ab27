# The program's executables and tests on the native build: kibbo-sim runs it
# over the simulated desktop, kibbo over X11.
if(TARGET kibbo_program AND TARGET winapi_sim AND TARGET winapi_main)
  add_executable(kibbo-sim)
  target_link_libraries(kibbo-sim PRIVATE kibbo_program winapi_main winapi_sim winapi_core kibbo_res_embed)
  kibbo_test(program_tests DIRS app sprites behaviour render dialog
             LIBS kibbo_program winapi_sim winapi_core kibbo_res_embed)
endif()
if(TARGET kibbo_program AND TARGET winapi_x11 AND TARGET winapi_main)
  add_executable(kibbo)
  target_link_libraries(kibbo PRIVATE kibbo_program winapi_main winapi_x11 winapi_core kibbo_res_embed)
endif()
