// The public entry points of the funcion library, and its module state.
#include "compila.h"
#include "ejecuta/nativo.h"
#include "forma/deriva.h"
#include "forma/formula.h"
#include "forma/programa.h"
#include "forma/texto.h"
#include "lee/nombres.h"
#include "termina.h"

#include <climits>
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

// The handles whose evaluation on this thread calls the caller's functions
// now, innermost first, in frames of the evaluations themselves: a
// function that destroys one of them ends the process, where its
// evaluation would go on in freed memory.
struct s_en_curso {
    const s_formula *f;
    s_en_curso *anterior;
};
[[gnu::tls_model("initial-exec")]] thread_local constinit s_en_curso *en_curso = nullptr;

class s_guarda {
  public:
    explicit s_guarda(const s_formula *f) : mio_{f, en_curso}
    {
        if (f->llama)
            en_curso = &mio_;
    }
    ~s_guarda()
    {
        if (mio_.f->llama)
            en_curso = mio_.anterior;
    }
    s_guarda(const s_guarda &) = delete;
    s_guarda &operator=(const s_guarda &) = delete;

  private:
    s_en_curso mio_;
};

bool en_curso_aqui(const s_formula *f)
{
    for (const s_en_curso *e = en_curso; e != nullptr; e = e->anterior)
        if (e->f == f)
            return true;
    return false;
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
    try {
        s_formula *f = compila_nombres(texto, names, count);
        nativo_prepara(f);
        return &f->raiz;
    } catch (const std::bad_alloc &) {
        termina();
    }
}

namespace {

void comprueba(function_handle funcion, const s_informe &informe)
{
    const s_arbol *raiz = raiz_de(funcion);
    if (funcion != nullptr && formula_de(raiz)->nombres != nullptr)
        comprueba_nombres(formula_de(raiz)->nombres->errores, informe);
    else
        arbol_comprueba(raiz, informe);
}

} // namespace

[[gnu::visibility("default")]] void function_syntax_check(function_handle funcion,
                                                          function_error n_error)
{
    f_error = n_error;
    comprueba(funcion, s_informe{n_error});
}

[[gnu::visibility("default")]] void function_syntax_check_data(function_handle funcion,
                                                               function_report report, void *data)
{
    comprueba(funcion, s_informe{nullptr, report, data});
}

[[gnu::visibility("default")]] double function_calculate(double nx, function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, 1);
    x = nx;
    const s_guarda guarda(f);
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
    if (nx == nullptr || fx == nullptr)
        termina();
    const s_guarda guarda(f);
    nativo_cuenta(f, n);
    if (!nativo_en_bloques(f, &nx, 1, fx, n))
        calcula_bloques(f->programa, &nx, fx, n);
    x = nx[n - 1];
}

[[gnu::visibility("default")]] double function_calculate_values(const double *values,
                                                                function_handle funcion)
{
    s_formula *f = formula_evaluada(funcion, -1);
    if (values == nullptr && f->programa->leidas > 0)
        termina();
    const s_guarda guarda(f);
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
    const int leidas = f->programa->leidas;
    if (fx == nullptr || (values == nullptr && leidas > 0))
        termina();
    for (int i = 0; i < leidas; i++)
        if (values[i] == nullptr)
            termina();
    const s_guarda guarda(f);
    nativo_cuenta(f, n);
    if (!nativo_en_bloques(f, values, f->variables, fx, n))
        calcula_bloques(f->programa, values, fx, n);
}

[[gnu::visibility("default")]] int function_uses(function_handle funcion, size_t entry)
{
    if (funcion == nullptr)
        return 0;
    s_formula *f = formula_de(static_cast<const s_arbol *>(funcion));
    if (f->nombres != nullptr)
        return entry <= INT_MAX && entrada_de(*f->nombres, static_cast<int>(entry)) != nullptr;
    if (entry != 0) // function_create's only variable is x, entry 0
        return 0;
    const s_arbol *otros = otros_arboles(f);
    bool x = f->raiz.tipo == tipo_variable;
    for (int i = 0; i + 1 < f->usados && !x; i++)
        x = otros[i].tipo == tipo_variable;
    return x;
}

[[gnu::visibility("default")]] void function_destroy(function_handle funcion)
{
    if (funcion != nullptr) {
        if (en_curso_aqui(formula_de(static_cast<s_arbol *>(funcion))))
            termina();
        nativo_libera(formula_de(static_cast<s_arbol *>(funcion)));
        arbol_destruye(static_cast<s_arbol *>(funcion));
    }
}

[[gnu::visibility("default")]] function_handle function_derivative(function_handle funcion,
                                                                   size_t entry)
{
    try {
        s_formula *f =
            deriva(funcion != nullptr ? formula_de(static_cast<const s_arbol *>(funcion)) : nullptr,
                   entry);
        arbol_prepara(&f->raiz);
        nativo_prepara(f);
        return &f->raiz;
    } catch (const std::bad_alloc &) {
        termina();
    }
}

[[gnu::visibility("default")]] size_t function_text(function_handle funcion, char *buffer,
                                                    size_t size)
{
    try {
        return escribe_formula(
            funcion != nullptr ? formula_de(static_cast<const s_arbol *>(funcion)) : nullptr,
            buffer, size);
    } catch (const std::bad_alloc &) {
        termina();
    }
}
