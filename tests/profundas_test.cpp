// Derivatives and texts of formulas a million operations deep, on a thread
// whose stack is 256 KiB: neither walk recurses. The formulas are built
// node by node, as texts that long are not compiled yet; the derivative is
// taken as function_derivative takes it, before its evaluation form is
// laid out, which is not this walk's to bound.
#include "forma/deriva.h"
#include "forma/formula.h"
#include "forma/texto.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace funcion_interno;

constexpr int millon = 1000000;
// The products and the sum go a quarter as deep, a quarter as long under
// the sanitizers: still some thousand times what recursion could take.
constexpr int cuarto = millon / 4;

// A formula in x of n nested operations: signs "-" or products 2*(...)
// around sin(x), or a sum x+x+...+x grouped from the left.
enum e_forma { signos, productos, suma };

s_arbol *nodo(s_formula *f, e_tipo tipo, char operador = 0)
{
    s_arbol *a = arbol_crea(f);
    a->tipo = tipo;
    a->operador = operador;
    return a;
}

s_arbol *seno_de_x(s_formula *f, s_arbol *a)
{
    a->tipo = tipo_llamada;
    a->indice = op_de("sin");
    a->hoja2 = nodo(f, tipo_lista);
    a->hoja2->hoja1 = nodo(f, tipo_variable);
    a->hoja2->hoja1->entrada = 0;
    return a;
}

s_formula *anidada(int n, e_forma forma)
{
    s_formula *f = formula_crea(3 * n + 8, true);
    f->nombres->entradas.push_back({0, "x", FUNCTION_VARIABLE, 0.0, 0, 0, nullptr, nullptr});
    f->nombres->tabla = tabla_clasica();
    s_arbol *a = &f->raiz;
    for (int i = 0; i < n; i++) {
        a->tipo = tipo_operador;
        a->operador = forma == signos ? '-' : forma == productos ? '*' : '+';
        s_arbol *siguiente = nodo(f, tipo_valor);
        if (forma == signos) {
            a->hoja2 = siguiente;
        } else if (forma == productos) {
            a->hoja1 = nodo(f, tipo_valor);
            a->hoja1->valor = 2;
            a->hoja2 = siguiente;
        } else {
            a->hoja2 = nodo(f, tipo_variable);
            a->hoja2->entrada = 0;
            a->hoja1 = siguiente;
        }
        a = siguiente;
    }
    if (forma == suma) {
        a->tipo = tipo_variable;
        a->entrada = 0;
    } else {
        seno_de_x(f, a);
    }
    return f;
}

std::string texto(const s_formula *f)
{
    std::string t(escribe_formula(f, nullptr, 0) + 1, '\0');
    t.resize(escribe_formula(f, t.data(), t.size()));
    return t;
}

// Runs the test on a thread with a stack of 256 KiB.
void en_pila_pequena(std::function<void()> prueba)
{
    pthread_attr_t atributos;
    pthread_attr_init(&atributos);
    ASSERT_EQ(pthread_attr_setstacksize(&atributos, 256 * 1024), 0);
    pthread_t hilo;
    auto corre = [](void *p) -> void * {
        (*static_cast<std::function<void()> *>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&hilo, &atributos, corre, &prueba), 0);
    pthread_join(hilo, nullptr);
    pthread_attr_destroy(&atributos);
}

std::string repite(const std::string &s, int n)
{
    std::string r;
    r.reserve(s.size() * n);
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// A million signs: the text has them all; the derivative's cancel in
// pairs, -(-a) being a.
TEST(DeepFormulas, SignsDeriveAndWriteOnASmallStack)
{
    en_pila_pequena([] {
        s_formula *f = anidada(millon, signos);
        EXPECT_EQ(texto(f), repite("-", millon) + "sin(x)");
        s_formula *d = deriva(f, 0);
        EXPECT_EQ(texto(d), "cos(x)");
        arbol_destruye(&d->raiz);
        arbol_destruye(&f->raiz);
    });
}

// A quarter of a million products 2*(...): a derivative as deep, 2*(2*(...)), and a
// second one.
TEST(DeepFormulas, ProductsDeriveAndWriteOnASmallStack)
{
    en_pila_pequena([] {
        s_formula *f = anidada(cuarto, productos);
        s_formula *d = deriva(f, 0);
        s_formula *d2 = deriva(d, 0);
        EXPECT_EQ(texto(f), repite("2*(", cuarto - 1) + "2*sin(x)" + repite(")", cuarto - 1));
        EXPECT_EQ(texto(d2), repite("2*(", cuarto - 1) + "2*-sin(x)" + repite(")", cuarto - 1));
        for (s_formula *g : {d2, d, f})
            arbol_destruye(&g->raiz);
    });
}

// A sum of a quarter of a million and one x, grouped from the left: its derivative
// folds into a number.
TEST(DeepFormulas, SumDerivesAndWritesOnASmallStack)
{
    en_pila_pequena([] {
        s_formula *f = anidada(cuarto, suma);
        EXPECT_EQ(texto(f), "x" + repite("+x", cuarto));
        s_formula *d = deriva(f, 0);
        EXPECT_EQ(texto(d), std::to_string(cuarto + 1));
        arbol_destruye(&d->raiz);
        arbol_destruye(&f->raiz);
    });
}

// Less deep, the whole of function_derivative, evaluated.
TEST(DeepFormulas, EvaluateTheirDerivatives)
{
    for (e_forma forma : {signos, productos, suma}) {
        s_formula *f = anidada(1000, forma);
        function_handle d = function_derivative(&f->raiz, 0);
        const double c = std::cos(0.5);
        const double esperado = forma == signos ? c : forma == suma ? 1001 : std::ldexp(c, 1000);
        EXPECT_EQ(function_calculate(0.5, d), esperado);
        function_destroy(d);
        arbol_destruye(&f->raiz);
    }
}

} // namespace
