// The public entry points of the funcion library, and its module state.
#include "formula.h"
#include "nativo.h"
#include "nodo.h"
#include "nombres.h"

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

s_arbol *nodo_de_token(s_formula *f, e_tipo tipo, double valor, char variable, char operador,
                       f_matematica funcion, int cursor_old)
{
    s_arbol *a = arbol_crea(f);
    a->tipo = tipo;
    a->valor = valor;
    a->variable = variable;
    a->operador = operador;
    a->funcion = funcion;
    a->prioridad = (tipo == tipo_operador ? prioridad_de(operador) : 0) + prioridad_global;
    a->cursor = cursor_old;
    return a;
}

// The length of a formula's text, which must be under largo_copia.
int largo_de(const char *texto)
{
    const size_t largo = strnlen(texto, largo_copia);
    if (largo == largo_copia)
        termina();
    return static_cast<int>(largo);
}

int variables_de(const function_name *tabla, size_t cuantos)
{
    int n = 0;
    for (size_t i = 0; i < cuantos; i++)
        n += tabla[i].kind == FUNCTION_VARIABLE;
    return n;
}

// The thread's draft of a tree in the wider language, with room for the
// longest text's: a node per token, one per argument, and one per operand
// or operator that a fault makes up. Made on the thread's first compile of
// names and freed when the thread ends; a formula then takes just the
// nodes its tree has, so that a short one is a small block.
struct s_dueno_de_borrador {
    s_formula *borrador = nullptr;
    ~s_dueno_de_borrador()
    {
        if (borrador != nullptr)
            arbol_destruye(&borrador->raiz);
    }
};

s_formula *borrador_del_hilo()
{
    static thread_local s_dueno_de_borrador dueno;
    if (dueno.borrador == nullptr)
        dueno.borrador = formula_crea(3 * (largo_copia - 1) + 2, true);
    return dueno.borrador;
}

s_formula *compila_nombres(const char *texto, const function_name *tabla, size_t cuantos)
{
    static_cast<void>(largo_de(texto)); // ends the process on a text too long
    s_formula *borrador = borrador_del_hilo();
    formula_vacia(borrador);
    analiza(borrador, texto, tabla, cuantos);
    s_formula *f = formula_copia(borrador);
    f->nombres->tabla = tabla;
    f->variables = variables_de(tabla, cuantos);
    arbol_prepara(&f->raiz);
    f->nombres->tabla = nullptr;
    return f;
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
    s_formula *f = formula_crea(largo_de(texto), false);
    s_borde borde;
    borde.nodos[0] = &f->raiz;
    borde.alto = 1;
    prioridad_global = 0;
    int cursor_old = 0;
    // Out-parameters keep what the tokenizer does not write, as each node
    // copies all of them whatever its kind.
    e_tipo tipo = tipo_nul;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica funcion = nullptr;
    do {
        parsea(texto, &tipo, &valor, &variable, &operador, &funcion);
        texto = nullptr;
        if (tipo == tipo_operador && (operador == '(' || operador == ')'))
            prioridad_global += operador == '(' ? -10 : 10;
        else if (tipo != tipo_nul)
            arbol_mete(borde,
                       nodo_de_token(f, tipo, valor, variable, operador, funcion, cursor_old));
        cursor_old = cursor;
    } while (tipo != tipo_nul);
    arbol_prepara(&f->raiz);
    nativo_prepara(f);
    return &f->raiz;
}

[[gnu::visibility("default")]] function_handle
function_create_names(const char *function_string, const function_name *names, size_t count)
{
    const char *texto = function_string != nullptr ? function_string : "";
    valida_tabla(names, count);
    try {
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
    const s_nodo *raiz = f->evalua;
    return raiz->calcula(raiz, &nx);
}

[[gnu::visibility("default")]] void function_calculate_many(const double *nx, double *fx, size_t n,
                                                            function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, 1);
    if (n == 0)
        return;
    nativo_cuenta(f, n);
    calcula_bloques(f->evalua, &nx, 1, fx, n);
    x = nx[n - 1];
}

[[gnu::visibility("default")]] double function_calculate_values(const double *values,
                                                                function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, -1);
    if (const f_nativo codigo = nativo_de(f))
        return codigo(values);
    nativo_cuenta(f, 1);
    const s_nodo *raiz = f->evalua;
    return raiz->calcula(raiz, values);
}

[[gnu::visibility("default")]] void function_calculate_many_values(const double *const *values,
                                                                   double *fx, size_t n,
                                                                   function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, -1);
    if (n == 0)
        return;
    nativo_cuenta(f, n);
    calcula_bloques(f->evalua, values, f->variables, fx, n);
}

[[gnu::visibility("default")]] void function_destroy(function_handle funcion)
{
    if (funcion != nullptr) {
        nativo_libera(formula_de(static_cast<s_arbol *>(funcion)));
        arbol_destruye(static_cast<s_arbol *>(funcion));
    }
}
