// The public entry points of the funcion library, and its module state.
#include "funcion_internal.h"

#include <cstdlib>

namespace funcion_interno {

thread_local constinit char *copia = nullptr;
thread_local constinit int cursor = 0;
thread_local constinit int inc = 0;
thread_local constinit int prioridad_global = 0;
thread_local constinit double x = 0.0;
thread_local constinit function_error f_error = nullptr;

void termina() { std::exit(-1); }

} // namespace funcion_interno

using namespace funcion_interno;

namespace {

s_arbol *nodo_de_token(e_tipo tipo, double valor, char variable, char operador,
                       f_matematica funcion, int cursor_old)
{
    s_arbol *a = arbol_crea();
    a->tipo = tipo;
    a->valor = valor;
    a->variable = variable;
    a->operador = operador;
    a->funcion = funcion;
    a->prioridad = (tipo == tipo_operador ? prioridad_de(operador) : 0) + prioridad_global;
    a->cursor = cursor_old;
    return a;
}

// A null handle stands for the empty tree.
const s_arbol vacio{};

const s_arbol *raiz_de(function_handle funcion)
{
    return funcion != nullptr ? static_cast<const s_arbol *>(funcion) : &vacio;
}

} // namespace

// The entry points are the only symbols a shared build exports.
[[gnu::visibility("default")]] function_handle function_create(const char *function_string)
{
    prioridad_global = 0;
    s_arbol *raiz = arbol_crea();
    int cursor_old = 0;
    // Out-parameters keep what the tokenizer does not write, as each node
    // copies all of them whatever its kind.
    e_tipo tipo = tipo_nul;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica funcion = nullptr;
    const char *texto = function_string != nullptr ? function_string : "";
    do {
        parsea(texto, &tipo, &valor, &variable, &operador, &funcion);
        texto = nullptr;
        if (tipo == tipo_operador && (operador == '(' || operador == ')'))
            prioridad_global += operador == '(' ? -10 : 10;
        else if (tipo != tipo_nul)
            arbol_mete(raiz, nodo_de_token(tipo, valor, variable, operador, funcion, cursor_old));
        cursor_old = cursor;
    } while (tipo != tipo_nul);
    arbol_prepara(raiz);
    return raiz;
}

[[gnu::visibility("default")]] void function_syntax_check(function_handle funcion,
                                                          function_error n_error)
{
    f_error = n_error;
    arbol_comprueba(raiz_de(funcion));
}

[[gnu::visibility("default")]] double function_calculate(double nx, function_handle funcion)
{
    if (funcion == nullptr)
        termina();
    x = nx;
    return arbol_calcula(static_cast<const s_arbol *>(funcion), nx);
}

[[gnu::visibility("default")]] void function_calculate_many(const double *nx, double *fx, size_t n,
                                                            function_handle funcion)
{
    for (size_t i = 0; i < n; i++)
        fx[i] = function_calculate(nx[i], funcion);
}

[[gnu::visibility("default")]] void function_destroy(function_handle funcion)
{
    if (funcion != nullptr)
        arbol_destruye(static_cast<s_arbol *>(funcion));
}
