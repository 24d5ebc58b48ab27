# Tests of the Win32 layer: one binary over the simulated desktop, with the
# real resource set linked in.
kibbo_test(winapi_tests DIRS winapi winapi/kernel32 winapi/user32 winapi/gdi32 winapi/advapi32 winapi/winmm winapi/hosts/sim
           LIBS winapi_sim winapi_core kibbo_res_embed)
