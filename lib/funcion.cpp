// The public entry points of the funcion library, and its module state.
#include "compila.h"
#include "ejecuta/nativo.h"
#include "forma/formula.h"
#include "forma/programa.h"
#include "lee/nombres.h"
#include "termina.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace funcion_interno {

// The model again: g++ takes it from the definition.
[[gnu::tls_model("initial-exec")]] thread_local constinit char *copia = nullptr;
[[gnu::tls_model("initial-exec")]] thread_local constinit int cursor = 0;
[[gnu::tls_model("initial-exec")]] thread_local constinit int inc = 0;
[[gnu::tls_model("initial-exec")]] thread_local constinit int prioridad_global = 0;
[[gnu::tls_model("initial-exec")]] thread_local constinit double x = 0.0;
[[gnu::tls_model("initial-exec")]] thread_local constinit function_error f_error = nullptr;

void termina() { std::exit(-1); }

} // namespace funcion_interno

using namespace funcion_interno;

namespace {

// The length of a formula's text, which must be under largo_copia.
int largo_de(const char *texto)
{
    const size_t largo = strnlen(texto, largo_copia);
    if (largo == largo_copia)
        termina();
    return static_cast<int>(largo);
}

// A null handle stands for the empty tree.
const s_arbol vacio{};

const s_arbol *raiz_de(function_handle funcion)
{
    return funcion != nullptr ? static_cast<const s_arbol *>(funcion) : &vacio;
}

// The formula of a handle, given the number of variables the caller
// supplies values for; -1: all it has.
s_formula *formula_evaluada(function_handle funcion, int variables)
{
    if (funcion == nullptr)
        termina();
    s_formula *f = formula_de(static_cast<const s_arbol *>(funcion));
    if (variables >= 0 && f->variables > variables)
        termina();
    return f;
}

} // namespace

// The entry points are the only symbols a shared build exports.
[[gnu::visibility("default")]] function_handle function_create(const char *function_string)
{
    const char *texto = function_string != nullptr ? function_string : "";
    try {
        s_formula *f = compila(texto, largo_de(texto));
        arbol_prepara(&f->raiz);
        nativo_prepara(f);
        return &f->raiz;
    } catch (const std::bad_alloc &) {
        termina();
    }
}

[[gnu::visibility("default")]] function_handle
function_create_names(const char *function_string, const function_name *names, size_t count)
{
    const char *texto = function_string != nullptr ? function_string : "";
    valida_tabla(names, count);
    try {
        static_cast<void>(largo_de(texto)); // ends the process on a text too long
        s_formula *f = compila_nombres(texto, names, count);
        nativo_prepara(f);
        return &f->raiz;
    } catch (const std::bad_alloc &) {
        termina();
    }
}

[[gnu::visibility("default")]] void function_syntax_check(function_handle funcion,
                                                          function_error n_error)
{
    f_error = n_error;
    const s_arbol *raiz = raiz_de(funcion);
    if (funcion != nullptr && formula_de(raiz)->nombres != nullptr)
        comprueba_nombres(formula_de(raiz)->nombres->errores);
    else
        arbol_comprueba(raiz);
}

[[gnu::visibility("default")]] double function_calculate(double nx, function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, 1);
    x = nx;
    if (const f_nativo codigo = nativo_de(f))
        return codigo(&nx);
    nativo_cuenta(f, 1);
    return calcula_programa(f->programa, &nx);
}

[[gnu::visibility("default")]] void function_calculate_many(const double *nx, double *fx, size_t n,
                                                            function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, 1);
    if (n == 0)
        return;
    nativo_cuenta(f, n);
    if (!nativo_en_bloques(f, &nx, 1, fx, n))
        calcula_bloques(f->programa, &nx, 1, fx, n);
    x = nx[n - 1];
}

[[gnu::visibility("default")]] double function_calculate_values(const double *values,
                                                                function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, -1);
    if (const f_nativo codigo = nativo_de(f))
        return codigo(values);
    nativo_cuenta(f, 1);
    return calcula_programa(f->programa, values);
}

[[gnu::visibility("default")]] void function_calculate_many_values(const double *const *values,
                                                                   double *fx, size_t n,
                                                                   function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, -1);
    if (n == 0)
        return;
    nativo_cuenta(f, n);
    if (!nativo_en_bloques(f, values, f->variables, fx, n))
        calcula_bloques(f->programa, values, f->variables, fx, n);
}

[[gnu::visibility("default")]] void function_destroy(function_handle funcion)
{
    if (funcion != nullptr) {
        nativo_libera(formula_de(static_cast<s_arbol *>(funcion)));
        arbol_destruye(static_cast<s_arbol *>(funcion));
    }
}
