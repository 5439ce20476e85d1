// Evaluation gives, to the last bit, what the same formula written in C++
// gives: "^" is pow, each name its math function, and the operands are
// combined in the same order.
#include "ejecuta/cuadrados.h"
#include "forma/cuadrado.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// Read at run time, so that the compiler cannot turn pow(x, 2.0) into x*x,
// which differs from pow in the last bit for some x.
volatile double c0 = 0.0, c1 = 1.0, c2 = 2.0, c3 = 3.0, c4 = 4.0, c10 = 10.0, c05 = 0.5, c25 = 2.5;

struct CasoIdentico {
    const char *texto;
    double (*nativa)(double);
};

void PrintTo(const CasoIdentico &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

// Uniform values, values near 1 whose squares fall on rounding midpoints,
// magnitudes across the whole range of a double, random bit patterns, and
// the special values.
std::vector<double> muestras()
{
    std::mt19937_64 azar(20261214);
    std::vector<double> xs;
    std::uniform_real_distribution<double> uniforme(-6.0, 6.0);
    std::uniform_int_distribution<int> k(0, 1 << 26), exponente(-1000, 1000);
    for (int i = 0; i < 4000; i++) {
        xs.push_back(uniforme(azar));
        xs.push_back(1.0 + k(azar) * 0x1p-27);
        xs.push_back(std::ldexp(1.0 + uniforme(azar) / 8, exponente(azar)));
        xs.push_back(std::bit_cast<double>(azar()));
    }
    xs.insert(xs.end(),
              {0.0, -0.0, 1.0, -1.0, 2.0, 1e308, -1e-308, 5e-324, -5e-324, 0x1p-480, 0x1p500,
               -0x1p512, std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
               std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()});
    return xs;
}

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

class Identical : public testing::TestWithParam<CasoIdentico> {};

// One value at a time, and all of them in one call of function_calculate_many.
TEST_P(Identical, ToTheCodeOfTheSameFormula)
{
    function_handle h = function_create(GetParam().texto);
    const std::vector<double> xs = muestras();
    std::vector<double> muchos(xs.size());
    function_calculate_many(xs.data(), muchos.data(), xs.size(), h);
    int diferentes = 0;
    for (size_t i = 0; i < xs.size(); i++) {
        const double v = function_calculate(xs[i], h), n = GetParam().nativa(xs[i]);
        if ((!iguales(v, n) || !iguales(muchos[i], n)) && diferentes++ < 3)
            ADD_FAILURE() << "x=" << std::hexfloat << xs[i] << ": " << v << " and " << muchos[i]
                          << " instead of " << n;
    }
    function_destroy(h);
    EXPECT_EQ(diferentes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOperatorAndFunction, Identical,
    testing::Values(
        CasoIdentico{"x^2+1", [](double x) { return std::pow(x, c2) + c1; }},
        CasoIdentico{"2*(x+1)^2", [](double x) { return c2 * std::pow(x + c1, c2); }},
        CasoIdentico{"(x+1)*(x-1)/(x*x+1)",
                     [](double x) { return (x + c1) * (x - c1) / (x * x + c1); }},
        CasoIdentico{"-x^3+x", [](double x) { return -std::pow(x, c3) + x; }},
        CasoIdentico{"+x/3-2", [](double x) { return x / c3 - c2; }},
        CasoIdentico{"2^3^x", [](double x) { return std::pow(std::pow(c2, c3), x); }},
        CasoIdentico{"x^x^0.5", [](double x) { return std::pow(std::pow(x, x), c05); }},
        CasoIdentico{"1/(x-x)", [](double x) { return c1 / (x - x); }},
        CasoIdentico{"sqrt(x)", [](double x) { return std::sqrt(x); }},
        CasoIdentico{"abs(x-2)", [](double x) { return std::fabs(x - c2); }},
        CasoIdentico{"log10(x)", [](double x) { return std::log10(x); }},
        CasoIdentico{"log(x)", [](double x) { return std::log(x); }},
        CasoIdentico{"exp(x)", [](double x) { return std::exp(x); }},
        CasoIdentico{"sinh(x)", [](double x) { return std::sinh(x); }},
        CasoIdentico{"cosh(x)", [](double x) { return std::cosh(x); }},
        CasoIdentico{"tanh(x)", [](double x) { return std::tanh(x); }},
        CasoIdentico{"sin(x)", [](double x) { return std::sin(x); }},
        CasoIdentico{"cos(x)", [](double x) { return std::cos(x); }},
        CasoIdentico{"tan(x)", [](double x) { return std::tan(x); }},
        CasoIdentico{"exp(-x*x/2)", [](double x) { return std::exp(-(x * x / c2)); }},
        // Squares of every kind of operand, and parts without x.
        CasoIdentico{"(x*3)^2-x^(1+1)",
                     [](double x) { return std::pow(x * c3, c2) - std::pow(x, c1 + c1); }},
        CasoIdentico{
            "(x^2)^2/abs(x)^2",
            [](double x) { return std::pow(std::pow(x, c2), c2) / std::pow(std::fabs(x), c2); }},
        CasoIdentico{"sin(2)*x+log(3)^2-2^2^x",
                     [](double x) {
                         return std::sin(c2) * x + std::pow(std::log(c3), c2) -
                                std::pow(std::pow(c2, c2), x);
                     }},
        CasoIdentico{"sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+log(x+2)^2-tanh(x-1)*3+x^3/"
                     "10-2",
                     [](double x) {
                         return std::sqrt(x * x + c1) / (c1 + std::fabs(std::sin(x))) -
                                std::exp(-(x / c4)) * std::cos(c2 * x) +
                                std::pow(std::log(x + c2), c2) - std::tanh(x - c1) * c3 +
                                std::pow(x, c3) / c10 - c2;
                     }}));

// Constant exponents other than 2, on x and on subtrees: "^" is pow for
// every one of them, however the library treats the exponent 2.
INSTANTIATE_TEST_SUITE_P(
    ConstantExponents, Identical,
    testing::Values(
        CasoIdentico{"x^(-2)", [](double x) { return std::pow(x, -c2); }},
        CasoIdentico{"x^(-1)", [](double x) { return std::pow(x, -c1); }},
        CasoIdentico{"x^0", [](double x) { return std::pow(x, c0); }},
        CasoIdentico{"x^0.5", [](double x) { return std::pow(x, c05); }},
        CasoIdentico{"x^1", [](double x) { return std::pow(x, c1); }},
        CasoIdentico{"x^3", [](double x) { return std::pow(x, c3); }},
        CasoIdentico{"x^4", [](double x) { return std::pow(x, c4); }},
        CasoIdentico{"x^2.5", [](double x) { return std::pow(x, c25); }},
        CasoIdentico{"(x+1)^(-2)", [](double x) { return std::pow(x + c1, -c2); }},
        CasoIdentico{"(x-1)^(-1)", [](double x) { return std::pow(x - c1, -c1); }},
        CasoIdentico{"(x*x)^0", [](double x) { return std::pow(x * x, c0); }},
        CasoIdentico{"abs(x)^0.5", [](double x) { return std::pow(std::fabs(x), c05); }},
        CasoIdentico{"(2*x)^1", [](double x) { return std::pow(c2 * x, c1); }},
        CasoIdentico{"sin(x)^3", [](double x) { return std::pow(std::sin(x), c3); }},
        CasoIdentico{"(x+1)^4", [](double x) { return std::pow(x + c1, c4); }},
        CasoIdentico{"(x/3)^2.5", [](double x) { return std::pow(x / c3, c25); }},
        // Inside larger formulas, and exponents that are folded from numbers.
        CasoIdentico{"1+2*x^(-1)", [](double x) { return c1 + c2 * std::pow(x, -c1); }},
        CasoIdentico{"(x+1)^(-2)*x^(1+2)",
                     [](double x) { return std::pow(x + c1, -c2) * std::pow(x, c1 + c2); }},
        CasoIdentico{"x^(4/2-3)", [](double x) { return std::pow(x, c4 / c2 - c3); }},
        CasoIdentico{"(x^0.5)^4", [](double x) { return std::pow(std::pow(x, c05), c4); }}));

// Both loops that square a block, whichever the processor picks: pow's bits,
// in place too.
TEST(IdenticalSquares, EveryWayOfSquaringABlock)
{
    const std::vector<double> xs = muestras();
    struct {
        const char *nombre;
        void (*cuadrados)(const double *, double *, int, double);
    } formas[] = {{"SSE2", funcion_interno::cuadrados_sse2},
                  {"AVX2", funcion_interno::cuadrados_avx2}};
    for (const auto &forma : formas) {
        if (forma.cuadrados == funcion_interno::cuadrados_avx2 && !funcion_interno::con_avx2())
            continue;
        std::vector<double> ys = xs;
        for (size_t i = 0; i < ys.size(); i += 256) {
            const int n = static_cast<int>(std::min<size_t>(256, ys.size() - i));
            forma.cuadrados(ys.data() + i, ys.data() + i, n, c2);
        }
        int diferentes = 0;
        for (size_t i = 0; i < xs.size(); i++)
            if (!iguales(ys[i], std::pow(xs[i], c2)) && diferentes++ < 3)
                ADD_FAILURE() << forma.nombre << " x=" << std::hexfloat << xs[i] << ": " << ys[i];
        EXPECT_EQ(diferentes, 0) << forma.nombre;
    }
}

} // namespace
