kibbo_test(resources_tests DIRS resources LIBS kibbo_resfile)
