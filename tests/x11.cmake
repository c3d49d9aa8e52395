# Tests that need a real X server: run under xvfb-run on Qt's xcb platform.
find_program(XVFB_RUN xvfb-run)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(XCB QUIET IMPORTED_TARGET xcb)
endif()
if(XVFB_RUN AND XCB_FOUND)
  add_executable(x11_titles tests/x11/x11_titles.cpp)
  target_link_libraries(x11_titles PRIVATE pelmora_test_support Qt6::Test PkgConfig::XCB)
  set_target_properties(x11_titles PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME x11_titles COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24"
           $<TARGET_FILE:x11_titles>)
  set_tests_properties(x11_titles PROPERTIES TIMEOUT 300 ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/tests/cache")
endif()
