# Installs the build in BUILD_DIR into PREFIX and checks that fxplot and its
# man page are there, beside fxcalc.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed (${result})")
endif()
foreach(file bin/fxplot bin/fxcalc share/man/man1/fxplot.1 share/man/man1/fxcalc.1)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
