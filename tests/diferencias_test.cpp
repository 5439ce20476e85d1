// The derivatives of random formulas in x and y against central differences
// of the same formulas evaluated here in long double, at random points away
// from where a formula has no derivative; and the rewritings the derivative
// makes against the operations they replace.
#include "funcion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using real = long double;

// An operation of the random formulas: its text, with A and B for its
// operands, and its value in long double. An operation with points without
// a derivative (a corner, a step or a jump) notes in lados, for each, on
// which side its operands lie.
struct s_op {
    const char *texto;
    int operandos;
    real (*valor)(real a, real b, std::string &lados);
};

void lado(std::string &lados, bool v) { lados += v ? '1' : '0'; }

const s_op ops[] = {
    {"A+B", 2, [](real a, real b, std::string &) { return a + b; }},
    {"A-B", 2, [](real a, real b, std::string &) { return a - b; }},
    {"A*B", 2, [](real a, real b, std::string &) { return a * b; }},
    {"A/(1+B^2)", 2, [](real a, real b, std::string &) { return a / (1 + b * b); }},
    {"sin(A)", 1, [](real a, real, std::string &) { return std::sin(a); }},
    {"cos(A)", 1, [](real a, real, std::string &) { return std::cos(a); }},
    {"atan(A)", 1, [](real a, real, std::string &) { return std::atan(a); }},
    {"tanh(A)", 1, [](real a, real, std::string &) { return std::tanh(a); }},
    {"exp(sin(A))", 1, [](real a, real, std::string &) { return std::exp(std::sin(a)); }},
    {"sqrt(1+A^2)", 1, [](real a, real, std::string &) { return std::sqrt(1 + a * a); }},
    {"log(1+A*A)", 1, [](real a, real, std::string &) { return std::log(1 + a * a); }},
    {"erf(A)", 1, [](real a, real, std::string &) { return std::erf(a); }},
    {"asinh(A)", 1, [](real a, real, std::string &) { return std::asinh(a); }},
    {"cbrt(2+sin(A))", 1, [](real a, real, std::string &) { return std::cbrt(2 + std::sin(a)); }},
    {"A^3", 1, [](real a, real, std::string &) { return a * a * a; }},
    {"pow(1+A^2,B/4)", 2, [](real a, real b, std::string &) { return std::pow(1 + a * a, b / 4); }},
    {"atan2(A,1+B^2)", 2, [](real a, real b, std::string &) { return std::atan2(a, 1 + b * b); }},
    // Its corner, (0, 0), is never met.
    {"hypot(A,B)", 2, [](real a, real b, std::string &) { return std::hypot(a, b); }},
    {"abs(A)", 1,
     [](real a, real, std::string &l) {
         lado(l, a > 0);
         return std::fabs(a);
     }},
    {"floor(A)+A", 1,
     [](real a, real, std::string &l) {
         l += std::to_string(static_cast<long long>(std::floor(a)));
         return std::floor(a) + a;
     }},
    {"min(A,B)", 2,
     [](real a, real b, std::string &l) {
         lado(l, a < b);
         return std::fmin(a, b);
     }},
    {"max(A,B)", 2,
     [](real a, real b, std::string &l) {
         lado(l, a < b);
         return std::fmax(a, b);
     }},
    {"if(A<B,A*B,A+B)", 2,
     [](real a, real b, std::string &l) {
         lado(l, a < b);
         return a < b ? a * b : a + b;
     }},
    {"fmod(A,1.5+B^2)", 2,
     [](real a, real b, std::string &l) {
         l += std::to_string(static_cast<long long>(std::trunc(a / (1.5L + b * b))));
         return std::fmod(a, 1.5L + b * b);
     }},
};

// A node: x, y, a number, or an operation of ops on its operands.
struct s_nodo {
    int op = -1; // -1: x or y or a number
    char hoja = 'x';
    real c = 0;
    std::unique_ptr<s_nodo> a, b;
};

// Of depth at most profundidad; a recursion bounded by it, in the test only.
std::unique_ptr<s_nodo> genera(std::mt19937_64 &azar, int profundidad)
{
    auto n = std::make_unique<s_nodo>();
    if (profundidad == 0 || azar() % 4 == 0) {
        n->hoja = "xy#"[azar() % 3];
        if (n->hoja == '#') // as its text reads back
            n->c = std::stod(std::to_string(std::uniform_real_distribution<double>(0.25, 2)(azar)));
        return n;
    }
    n->op = static_cast<int>(azar() % std::size(ops));
    n->a = genera(azar, profundidad - 1);
    if (ops[n->op].operandos == 2)
        n->b = genera(azar, profundidad - 1);
    return n;
}

std::string texto_de(const s_nodo &n)
{
    if (n.op < 0)
        return n.hoja == '#' ? std::to_string(static_cast<double>(n.c)) : std::string(1, n.hoja);
    std::string t;
    for (const char *c = ops[n.op].texto; *c != '\0'; c++)
        t += *c == 'A'   ? "(" + texto_de(*n.a) + ")"
             : *c == 'B' ? "(" + texto_de(*n.b) + ")"
                         : std::string(1, *c);
    return t;
}

// The value at (x, y) in long double; each choice of a side of a point
// without a derivative goes to lados, so that two points whose lados differ
// lie on two sides of one.
real valor(const s_nodo &n, real x, real y, std::string &lados)
{
    if (n.op < 0)
        return n.hoja == 'x' ? x : n.hoja == 'y' ? y : n.c;
    const real a = valor(*n.a, x, y, lados), b = n.b ? valor(*n.b, x, y, lados) : 0;
    return ops[n.op].valor(a, b, lados);
}

// The central difference (f(p+h) - f(p-h)) / 2h in the variable k, 0 for x;
// NaN where the points f is evaluated at do not lie on one side of every
// point without a derivative, as the centre p does.
real diferencia(const s_nodo &n, real x, real y, int k, real h)
{
    std::string antes, centro, despues;
    const real menos = k == 0 ? valor(n, x - h, y, antes) : valor(n, x, y - h, antes);
    const real mas = k == 0 ? valor(n, x + h, y, despues) : valor(n, x, y + h, despues);
    valor(n, x, y, centro);
    if (antes != centro || despues != centro)
        return NAN;
    return (mas - menos) / (2 * h);
}

// Central differences of steps h and h/2, d1 and d2, are off by h^2 |f'''|
// / 6 and a quarter of it from their truncation, and by some 1e-19 |f| / h
// from the long double evaluation. Their Richardson extrapolation
// (4 d2 - d1) / 3 is off by O(h^4) only, which |d1 - d2|, three quarters of
// d1's truncation error, bounds unless the fifth derivative is far above
// the third. The derivative's own rounding is some units in the last place
// of its terms, 1e-15 of their size. So the derivative must lie within
// |d1 - d2| of the extrapolation, plus 1e-8 of its size or as much in
// absolute terms: some fifteen times the worst error measured, 6.4e-10 of
// the size, and allowing for the truncation where it is large
// (cbrt(2+sin(x^9)) has a third derivative of some 1e10 at x = 2).
struct s_referencia {
    real valor; // the extrapolation; NaN at a step or a corner
    real incertidumbre;
};

s_referencia referencia(const s_nodo &n, real x, real y, int k)
{
    const real h = 1e-5L, d1 = diferencia(n, x, y, k, h), d2 = diferencia(n, x, y, k, h / 2);
    return {(4 * d2 - d1) / 3, std::fabs(d1 - d2)};
}

constexpr double tolerancia = 1e-8;

TEST(CentralDifferences, AgreeWithTheDerivativesOfRandomFormulas)
{
    const function_name tabla[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
                                   {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};
    std::mt19937_64 azar(20261221);
    // One coordinate in four a multiple of 1/2, where abs, floor and the
    // comparisons of x and y with numbers or each other have their steps.
    std::uniform_real_distribution<double> uniforme(-2.0, 2.0);
    const auto punto = [&](std::mt19937_64 &a) {
        return a() % 4 == 0 ? static_cast<double>(a() % 9) / 2 - 2 : uniforme(a);
    };
    int comparadas = 0, omitidas = 0;
    double peor = 0;
    for (int i = 0; i < 1500; i++) {
        const std::unique_ptr<s_nodo> n = genera(azar, 4);
        const std::string texto = texto_de(*n);
        function_handle f = function_create_names(texto.c_str(), tabla, 2);
        function_handle d[] = {function_derivative(f, 0), function_derivative(f, 1)};
        for (int p = 0; p < 6; p++) {
            const double v[] = {punto(azar), punto(azar)};
            for (int k = 0; k < 2; k++) {
                const s_referencia r = referencia(*n, v[0], v[1], k);
                if (std::isnan(r.valor)) {
                    omitidas++;
                    continue;
                }
                const double e = function_calculate_values(v, d[k]);
                const real error = std::fabs(e - r.valor) / (1 + std::fabs(r.valor));
                peor = std::max(peor, static_cast<double>(error));
                comparadas++;
                EXPECT_LE(std::fabs(e - r.valor),
                          tolerancia * (1 + std::fabs(r.valor)) + r.incertidumbre)
                    << texto << " by "
                    << "xy"[k] << " at (" << v[0] << ", " << v[1] << "): " << e << " against "
                    << static_cast<double>(r.valor) << " within "
                    << static_cast<double>(r.incertidumbre);
            }
        }
        for (function_handle h : {f, d[0], d[1]})
            function_destroy(h);
    }
    // Some points lie at steps and corners, and are left out; most do not.
    EXPECT_GT(omitidas, 0);
    EXPECT_GT(comparadas, 10 * omitidas);
    std::cout << comparadas << " derivatives compared, " << omitidas
              << " points by a step or a corner left out; the worst relative error " << peor
              << "\n";
}

// The rewritings the derivative makes as it builds (forma/termino.cpp) give
// the bits of the operation they replace, over random bit patterns and the
// special values: a*1, 1*a, a/1, a-0, a+(-0), -0+a and -(-a) are a; a^0
// and a^-0 are 1. A signaling NaN, which the arithmetic quiets, is left
// out. a^1 is no rewriting: pow gives a for every number, but clears the
// sign of a NaN, as the last check shows.
TEST(Rewritings, ChangeNoBit)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937_64 azar(515);
    std::vector<double> valores = {0.0,   -0.0, 1.0,  -1.0, 5e-324, -5e-324,
                                   1e308, inf,  -inf, nan,  -nan};
    for (int i = 0; i < 1000000; i++)
        valores.push_back(std::bit_cast<double>(azar()));
    // Read at run time, so that the compiler makes none of these rewritings.
    volatile double uno = 1.0, cero = 0.0, menos_cero = -0.0;
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    int distintos = 0;
    for (double a : valores) {
        if (std::isnan(a) && (bits(a) & (std::uint64_t{1} << 51)) == 0)
            continue; // signaling
        const double como_a[] = {a * uno,        uno * a,        a / uno, a - cero,
                                 a + menos_cero, menos_cero + a, -(-a)};
        for (double r : como_a)
            distintos += bits(r) != bits(a);
        distintos += std::pow(a, cero) != 1.0 || std::pow(a, menos_cero) != 1.0;
        distintos += !std::isnan(a) && bits(std::pow(a, uno)) != bits(a);
    }
    EXPECT_EQ(distintos, 0);
    EXPECT_FALSE(std::signbit(std::pow(-nan, uno)));
}

} // namespace
