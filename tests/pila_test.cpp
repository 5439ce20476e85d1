// Any text on a small stack: the deepest shapes a text can have, at 1023
// characters and at about a megabyte, each compiled, checked, evaluated one
// value at a time and in bulk, then switched to machine code and evaluated
// again, on a thread whose stack is 256 KiB, against the same values
// computed here in plain loops. The stack is painted first, so that the
// bytes the thread used are measured and held to the bound the library
// documents.
#include "ejecuta/nativo.h"
#include "funcion.h"
#include "pila_pequena.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pila;

double mitad_mas_uno(const double *a, void *) { return a[0] * 0.5 + 1.0; }

// A shape: its text with n levels, and the same formula as a plain loop.
struct s_forma {
    const char *nombre;
    std::string (*texto)(size_t n);
    double (*valor)(double x, size_t n);
    size_t ancho; // characters per level
};

std::string repite(const char *s, size_t n)
{
    std::string r;
    r.reserve(n * std::strlen(s));
    for (size_t i = 0; i < n; i++)
        r += s;
    return r;
}

const s_forma formas[] = {
    {"parentheses", [](size_t n) { return repite("(", n) + "x" + repite(")", n); },
     [](double x, size_t) { return x; }, 2},
    {"signs", [](size_t n) { return repite("-", n) + "x"; },
     [](double x, size_t n) {
         for (size_t i = 0; i < n; i++)
             x = -x;
         return x;
     },
     1},
    {"nots", [](size_t n) { return repite("!", n) + "x"; },
     [](double x, size_t n) {
         for (size_t i = 0; i < n; i++)
             x = x == 0.0 ? 1.0 : 0.0;
         return x;
     },
     1},
    {"calls", [](size_t n) { return repite("sin(", n) + "x" + repite(")", n); },
     [](double x, size_t n) {
         for (size_t i = 0; i < n; i++)
             x = std::sin(x);
         return x;
     },
     5},
    {"callbacks", [](size_t n) { return repite("f(", n) + "x" + repite(")", n); },
     [](double x, size_t n) {
         for (size_t i = 0; i < n; i++)
             x = x * 0.5 + 1.0;
         return x;
     },
     3},
    {"ifs", [](size_t n) { return repite("if(x,", n) + "x" + repite(",1)", n); },
     [](double x, size_t n) {
         double v = x;
         for (size_t i = 0; i < n; i++)
             v = x != 0.0 ? v : 1.0;
         return v;
     },
     8},
    {"powers", [](size_t n) { return "x" + repite("^x", n); },
     [](double x, size_t n) {
         double v = x;
         for (size_t i = 0; i < n; i++)
             v = std::pow(v, x);
         return v;
     },
     2},
    {"nested powers", [](size_t n) { return repite("x^(", n) + "x" + repite(")", n); },
     [](double x, size_t n) {
         double v = x;
         for (size_t i = 0; i < n; i++)
             v = std::pow(x, v);
         return v;
     },
     4},
    {"sum", [](size_t n) { return "x" + repite("+x", n); },
     [](double x, size_t n) {
         double v = x;
         for (size_t i = 0; i < n; i++)
             v = v + x;
         return v;
     },
     2},
    {"nested differences", [](size_t n) { return repite("x-(", n) + "x" + repite(")", n); },
     [](double x, size_t n) {
         double v = x;
         for (size_t i = 0; i < n; i++)
             v = x - v;
         return v;
     },
     4},
};

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What went wrong with one shape, evaluated every way, in the small
// thread; empty when nothing did.
std::string prueba(const s_forma &forma, size_t n)
{
    const function_name tabla[] = {
        {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
        {"f", FUNCTION_CALLBACK, 0.0, 1, mitad_mas_uno, nullptr},
    };
    const std::string texto = forma.texto(n);
    const double xs[] = {0.75, 0.0, -1.25, 1.0000001};
    std::string fallos;
    const auto comprueba = [&](const char *como, double obtenido, double x) {
        if (!iguales(obtenido, forma.valor(x, n)))
            fallos += std::string(como) + " at x = " + std::to_string(x) + "; ";
    };
    function_handle h = function_create_names(texto.c_str(), tabla, 2);
    int informes = 0;
    function_syntax_check_data(
        h, [](const char *, int, void *d) { ++*static_cast<int *>(d); }, &informes);
    if (informes > 0)
        return "reported " + std::to_string(informes) + " faults";
    for (bool nativa : {false, true}) {
        if (nativa)
            funcion_interno::nativo_ahora(h);
        for (double x : xs)
            comprueba(nativa ? "switched, one value" : "one value",
                      function_calculate_values(&x, h), x);
        std::vector<double> muchos;
        for (int i = 0; i < 37; i++)
            muchos.push_back(xs[i % 4]);
        std::vector<double> fx(muchos.size());
        const double *columnas[] = {muchos.data()};
        function_calculate_many_values(columnas, fx.data(), fx.size(), h);
        for (size_t i = 0; i < fx.size(); i++)
            comprueba(nativa ? "switched, in bulk" : "in bulk", fx[i], muchos[i]);
    }
    function_destroy(h);
    return fallos;
}

TEST(SmallStack, TakesTheDeepestShapesOfAnyLength)
{
    for (const s_forma &forma : formas)
        for (size_t largo : {size_t{1023}, size_t{1} << 20}) {
            const size_t n = (largo - 1) / forma.ancho;
            std::string fallos;
            const size_t usado = en_pila_pequena([&] { fallos = prueba(forma, n); });
            EXPECT_EQ(fallos, "") << forma.nombre << ", " << largo << " characters";
            EXPECT_LE(usado, cota) << forma.nombre << ", " << largo << " characters";
            std::printf("%s, %zu characters: %zu bytes of stack\n", forma.nombre, largo, usado);
        }
}

// function_create's texts are at most 1023 characters; its check walks
// them with a stack of its own too.
TEST(SmallStack, TakesFunctionCreatesDeepestTexts)
{
    const std::string textos[] = {
        repite("(", 511) + "x" + repite(")", 511),    repite("-(", 340) + "x" + repite(")", 340),
        repite("sin(", 204) + "x" + repite(")", 204), "x" + repite("^x", 511),
        repite("x-(", 255) + "x" + repite(")", 255),  repite("2", 1023)};
    for (const std::string &texto : textos) {
        double valor = 0.0;
        const size_t usado = en_pila_pequena([&] {
            function_handle h = function_create(texto.c_str());
            function_syntax_check(h, [](const char *, int) { ADD_FAILURE(); });
            funcion_interno::nativo_ahora(h);
            valor = function_calculate(0.5, h);
            function_destroy(h);
        });
        EXPECT_LE(usado, cota) << texto.substr(0, 8);
        std::printf("function_create, %.8s...: %zu bytes of stack\n", texto.c_str(), usado);
        EXPECT_FALSE(std::isnan(valor)) << texto.substr(0, 8);
    }
}

} // namespace
