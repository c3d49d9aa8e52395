# Installs the finished build into a temporary prefix and checks the installed layout.
add_test(NAME install_layout COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_layout PROPERTIES TIMEOUT 300)
