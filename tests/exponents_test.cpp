// Constant exponents other than 2, on x and on subtrees: "^" is pow for
// every one of them, bit for bit, one value at a time and in bulk, however
// the library treats the exponent 2.
#include "funcion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// Read at run time, so that the compiler cannot turn pow into products.
volatile double c1 = 1.0, c2 = 2.0, c3 = 3.0, c4 = 4.0, c0 = 0.0, c05 = 0.5, c25 = 2.5;

struct CasoExponente {
    const char *texto;
    double (*nativa)(double);
};

void PrintTo(const CasoExponente &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

// Full-precision values of both signs, magnitudes across the range, and the
// special values.
std::vector<double> muestras()
{
    std::mt19937_64 azar(15);
    std::uniform_real_distribution<double> uniforme(-8.0, 8.0);
    std::uniform_int_distribution<int> exponente(-1074, 1023);
    std::vector<double> xs;
    for (int i = 0; i < 3000; i++) {
        xs.push_back(uniforme(azar));
        xs.push_back(std::ldexp(1.0 + uniforme(azar) / 16, exponente(azar)));
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    xs.insert(xs.end(), {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, 5e-324, -5e-324, 1e308, -1e308, inf,
                         -inf, std::numeric_limits<double>::quiet_NaN()});
    return xs;
}

class ConstantExponents : public testing::TestWithParam<CasoExponente> {};

TEST_P(ConstantExponents, ArePowsBits)
{
    function_handle h = function_create(GetParam().texto);
    const std::vector<double> xs = muestras();
    std::vector<double> muchos(xs.size());
    function_calculate_many(xs.data(), muchos.data(), xs.size(), h);
    int diferentes = 0;
    for (size_t i = 0; i < xs.size(); i++) {
        const double uno = function_calculate(xs[i], h), esperado = GetParam().nativa(xs[i]);
        if ((!iguales(uno, esperado) || !iguales(muchos[i], esperado)) && diferentes++ < 3)
            ADD_FAILURE() << "x=" << std::hexfloat << xs[i] << ": " << uno << " and " << muchos[i]
                          << " instead of " << esperado;
    }
    function_destroy(h);
    EXPECT_EQ(diferentes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    OnXAndOnSubtrees, ConstantExponents,
    testing::Values(
        CasoExponente{"x^(-2)", [](double x) { return std::pow(x, -c2); }},
        CasoExponente{"x^(-1)", [](double x) { return std::pow(x, -c1); }},
        CasoExponente{"x^0", [](double x) { return std::pow(x, c0); }},
        CasoExponente{"x^0.5", [](double x) { return std::pow(x, c05); }},
        CasoExponente{"x^1", [](double x) { return std::pow(x, c1); }},
        CasoExponente{"x^3", [](double x) { return std::pow(x, c3); }},
        CasoExponente{"x^4", [](double x) { return std::pow(x, c4); }},
        CasoExponente{"x^2.5", [](double x) { return std::pow(x, c25); }},
        CasoExponente{"(x+1)^(-2)", [](double x) { return std::pow(x + c1, -c2); }},
        CasoExponente{"(x-1)^(-1)", [](double x) { return std::pow(x - c1, -c1); }},
        CasoExponente{"(x*x)^0", [](double x) { return std::pow(x * x, c0); }},
        CasoExponente{"abs(x)^0.5", [](double x) { return std::pow(std::fabs(x), c05); }},
        CasoExponente{"(2*x)^1", [](double x) { return std::pow(c2 * x, c1); }},
        CasoExponente{"sin(x)^3", [](double x) { return std::pow(std::sin(x), c3); }},
        CasoExponente{"(x+1)^4", [](double x) { return std::pow(x + c1, c4); }},
        CasoExponente{"(x/3)^2.5", [](double x) { return std::pow(x / c3, c25); }},
        // Inside larger formulas, and exponents that are folded from numbers.
        CasoExponente{"1+2*x^(-1)", [](double x) { return c1 + c2 * std::pow(x, -c1); }},
        CasoExponente{"(x+1)^(-2)*x^(1+2)",
                      [](double x) { return std::pow(x + c1, -c2) * std::pow(x, c1 + c2); }},
        CasoExponente{"x^(4/2-3)", [](double x) { return std::pow(x, c4 / c2 - c3); }},
        CasoExponente{"(x^0.5)^4", [](double x) { return std::pow(std::pow(x, c05), c4); }}));

} // namespace
