# The shared library LIBRARY exports exactly the public entry points.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE salida COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^ \n]+\n" lineas "${salida}")
set(simbolos "")
foreach(linea ${lineas})
    string(STRIP "${linea}" simbolo)
    list(APPEND simbolos ${simbolo})
endforeach()
list(SORT simbolos)
set(esperados function_calculate function_calculate_many function_calculate_many_values
    function_calculate_values function_create function_create_names function_destroy
    function_syntax_check function_syntax_check_data function_uses)
if(NOT simbolos STREQUAL esperados)
    message(FATAL_ERROR "exported: ${simbolos}\nexpected: ${esperados}")
endif()
