# Installs the build in BUILD_DIR into a prefix under WORK_DIR, then builds
# and runs the consumer in CONSUMER_DIR against it, with find_package and
# with pkg-config. SHARED tells whether the library is the shared one.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGV}")
    endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
if(SHARED)
    set(library lib/libfuncion.so lib/libfuncion.so.1 lib/libfuncion.so.1.0.0)
    set(other lib/libfuncion.a)
else()
    set(library lib/libfuncion.a)
    set(other lib/libfuncion.so)
endif()
foreach(file bin/fxcalc include/funcion.h ${library} lib/pkgconfig/funcion.pc
        lib/cmake/funcion/funcionConfig.cmake share/man/man1/fxcalc.1 share/man/man3/funcion.3)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
if(EXISTS ${prefix}/${other})
    message(FATAL_ERROR "installed the other kind of library: ${other}")
endif()
file(GLOB internal ${prefix}/include/*internal*)
if(internal)
    message(FATAL_ERROR "internal header installed: ${internal}")
endif()

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${C})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/consumer)

# A project in C alone, which no C++ compiler links.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR}_c -B ${WORK_DIR}/consumer_c -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer_c)
run(${WORK_DIR}/consumer_c/consumer_c)

# The same program built by hand with the flags pkg-config gives.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
    foreach(como "" --static)
        execute_process(COMMAND ${PKG_CONFIG} ${como} --cflags --libs funcion
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND ${flags})
        run(${C} ${CONSUMER_DIR}/main.c ${flags} -o ${WORK_DIR}/consumer_pc${como})
        run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK_DIR}/consumer_pc${como})
    endforeach()
endif()
