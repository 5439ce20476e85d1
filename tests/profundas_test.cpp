// Derivatives and texts of the deepest shapes a derivative takes, a
// megabyte of signs (a million) or parentheses and a quarter of one of
// products, sums or calls, on a thread whose stack is 256 KiB: each formula
// compiled, derived, its derivative checked, written (where its text is
// not quadratic in the formula), read back and evaluated one value at a
// time and in bulk, against the same derivative computed here in a plain
// loop. The stack is painted first, so that the bytes the thread used are
// measured and held to the bound the library documents.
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

std::string repite(const char *s, size_t n)
{
    std::string r;
    r.reserve(n * std::strlen(s));
    for (size_t i = 0; i < n; i++)
        r += s;
    return r;
}

// A shape: its text of n levels, the text of its derivative by x (empty:
// not written, as it grows with the square of n), and that derivative's
// value as a plain loop computes it.
struct s_forma {
    const char *nombre;
    size_t largo; // characters of its text, about
    size_t ancho; // characters per level
    std::string (*texto)(size_t n);
    std::string (*derivada)(size_t n);
    double (*valor)(double x, size_t n);
};

const s_forma formas[] = {
    // The signs cancel in pairs, -(-a) being a.
    {"signs", size_t{1} << 20, 1, [](size_t n) { return repite("-", n) + "sin(x)"; },
     [](size_t n) { return std::string(n % 2 ? "-cos(x)" : "cos(x)"); },
     [](double x, size_t n) { return n % 2 ? -std::cos(x) : std::cos(x); }},
    {"parentheses", size_t{1} << 20, 2,
     [](size_t n) { return repite("(", n) + "sin(x)" + repite(")", n); },
     [](size_t) { return std::string("cos(x)"); }, [](double x, size_t) { return std::cos(x); }},
    // A derivative as deep as the formula: (-1)*((-1)*(...cos(x))).
    {"products", size_t{1} << 18, 6,
     [](size_t n) { return repite("(-1)*(", n) + "sin(x)" + repite(")", n); },
     [](size_t n) { return repite("(-1)*(", n - 1) + "(-1)*cos(x)" + repite(")", n - 1); },
     [](double x, size_t n) {
         double d = std::cos(x);
         for (size_t i = 0; i < n; i++)
             d = -1.0 * d;
         return d;
     }},
    // x+x+...+x grouped from the left: a number.
    {"sum", size_t{1} << 18, 2, [](size_t n) { return "x" + repite("+x", n); },
     [](size_t n) { return std::to_string(n + 1); },
     [](double, size_t n) { return static_cast<double>(n + 1); }},
    // sin(sin(...(x))): cos(s)*(cos(...)*cos(x)), sharing each sin, its
    // text quadratic.
    {"calls", size_t{1} << 18, 5, [](size_t n) { return repite("sin(", n) + "x" + repite(")", n); },
     nullptr,
     [](double x, size_t n) {
         double d = 1.0, s = x;
         for (size_t i = 0; i < n; i++) {
             d = std::cos(s) * d;
             s = std::sin(s);
         }
         return d;
     }},
};

const function_name solo_x[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};

std::string texto_de(function_handle h)
{
    std::string t(function_text(h, nullptr, 0) + 1, '\0');
    t.resize(function_text(h, t.data(), t.size()));
    return t;
}

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The shape of n levels through every entry point; its faults, as text.
std::string prueba(const s_forma &forma, size_t n)
{
    std::string fallos;
    const auto falla = [&](const std::string &que) { fallos += que + "; "; };
    const std::string texto = forma.texto(n);
    function_handle f = function_create_names(texto.c_str(), solo_x, 1);
    function_handle d = function_derivative(f, 0);
    static int informes;
    informes = 0;
    function_syntax_check(d, [](const char *, int) { informes++; });
    if (informes != 0)
        falla("the derivative has reports");
    if (forma.derivada != nullptr) {
        const std::string escrito = texto_de(f);
        function_handle leida = function_create_names(escrito.c_str(), solo_x, 1);
        if (texto_de(leida) != escrito ||
            !iguales(function_calculate(0.5, leida), function_calculate(0.5, f)))
            falla("the formula's text read back");
        function_destroy(leida);
        const std::string t = texto_de(d);
        if (t != forma.derivada(n))
            falla("the derivative's text, " + t.substr(0, 16));
        function_handle otra = function_create_names(t.c_str(), solo_x, 1);
        if (!iguales(function_calculate(0.5, otra), function_calculate(0.5, d)))
            falla("the derivative's text read back");
        function_destroy(otra);
    }
    const double xs[] = {0.5, -1.25, 2.0};
    std::vector<double> fx(std::size(xs));
    function_calculate_many(xs, fx.data(), fx.size(), d);
    for (size_t i = 0; i < std::size(xs); i++)
        if (!iguales(function_calculate(xs[i], d), forma.valor(xs[i], n)) ||
            !iguales(fx[i], forma.valor(xs[i], n)))
            falla("the derivative's value at " + std::to_string(xs[i]));
    function_destroy(d);
    function_destroy(f);
    return fallos;
}

void PrintTo(const s_forma &f, std::ostream *os) { *os << f.nombre; }

class DeepFormulas : public testing::TestWithParam<s_forma> {};

TEST_P(DeepFormulas, DeriveAndWriteOnASmallStack)
{
    const s_forma &forma = GetParam();
    const size_t n = forma.largo / forma.ancho;
    std::string fallos;
    const size_t usado = en_pila_pequena([&] { fallos = prueba(forma, n); });
    EXPECT_EQ(fallos, "");
    EXPECT_LE(usado, cota);
    std::printf("%s, %zu levels: %zu bytes of stack\n", forma.nombre, n, usado);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepFormulas, testing::ValuesIn(formas));

} // namespace
