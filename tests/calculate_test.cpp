#include "compila.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct CasoValor {
    const char *texto;
    double x;
    double valor;
};

void PrintTo(const CasoValor &c, std::ostream *os) { *os << "'" << c.texto << "' at x=" << c.x; }

class Values : public testing::TestWithParam<CasoValor> {};

void no_espera_errores(const char *mensaje, int posicion)
{
    ADD_FAILURE() << "unexpected report " << mensaje << " at " << posicion;
}

TEST_P(Values, FollowPrioritiesAndGrouping)
{
    const CasoValor &caso = GetParam();
    function_handle h = function_create(caso.texto);
    function_syntax_check(h, no_espera_errores);
    double valor = function_calculate(caso.x, h), muchos[2];
    const double xs[2] = {caso.x, caso.x};
    function_calculate_many(xs, muchos, 2, h);
    function_destroy(h);
    for (double v : {valor, muchos[0], muchos[1]}) {
        if (std::isnan(caso.valor))
            EXPECT_TRUE(std::isnan(v)) << caso.texto << " gave " << v;
        else
            EXPECT_EQ(v, caso.valor) << caso.texto << " at x=" << caso.x;
    }
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Formulas, Values,
    testing::Values(
        CasoValor{"x^2+1", 0, 1}, CasoValor{"x^2+1", 1, 2}, CasoValor{"x^2+1", 2, 5},
        CasoValor{"x^2+1", 3, 10}, CasoValor{"x^2+1", 4, 17}, CasoValor{"-x^2", 2, -4},
        CasoValor{"+x", 3, 3}, CasoValor{"2^3^2", 0, 64}, CasoValor{"8/4/2", 0, 1},
        CasoValor{"1-2-x", 3, -4}, CasoValor{"1-2*x", 3, -5}, CasoValor{"(2+3)*4", 0, 20},
        CasoValor{"2*(x+1)^2", 1, 8}, CasoValor{"2*(-3)", 0, -6}, CasoValor{"abs(x-2)", 0, 2},
        CasoValor{"sqrt(x)*2", 4, 4}, CasoValor{"x*(x", 3, 9}, CasoValor{"x)", 3, 3},
        CasoValor{"((x))", 3, 3}, CasoValor{"10^(-x)", 2, 0.01}, CasoValor{"2* -3", 0, -6},
        CasoValor{"x^0.5", 16, 4}, CasoValor{"log10(x)", 1000, 3}, CasoValor{"5", 3, 5},
        CasoValor{"-2.5", 0, -2.5},
        // The arithmetic adds no checks of its own.
        CasoValor{"1/x", 0, inf}, CasoValor{"-1/x", 0, -inf}, CasoValor{"sqrt(x)", -1, nan},
        CasoValor{"log(x)", 0, -inf}, CasoValor{"exp(x)", 1000, inf}));

// Each name calls the math function of its row, to the last bit.
TEST(Values, ApplyEachMathFunction)
{
    const struct {
        const char *texto;
        double (*f)(double);
    } tabla[] = {
        {"sqrt(x)", [](double v) { return std::sqrt(v); }},
        {"abs(x)", [](double v) { return std::fabs(v); }},
        {"log10(x)", [](double v) { return std::log10(v); }},
        {"log(x)", [](double v) { return std::log(v); }},
        {"exp(x)", [](double v) { return std::exp(v); }},
        {"senh(x)", [](double v) { return std::sinh(v); }},
        {"cosh(x)", [](double v) { return std::cosh(v); }},
        {"tanh(x)", [](double v) { return std::tanh(v); }},
        {"sen(x)", [](double v) { return std::sin(v); }},
        {"cos(x)", [](double v) { return std::cos(v); }},
        {"tan(x)", [](double v) { return std::tan(v); }},
    };
    for (const auto &fila : tabla) {
        function_handle h = function_create(fila.texto);
        for (double x : {0.3, 1.7, 42.0})
            EXPECT_EQ(function_calculate(x, h), fila.f(x)) << fila.texto << " at x=" << x;
        function_destroy(h);
    }
}

TEST(Values, NegatingZeroGivesNegativeZero)
{
    function_handle h = function_create("-x^2");
    double valor = function_calculate(0.0, h);
    function_destroy(h);
    EXPECT_EQ(valor, 0.0);
    EXPECT_TRUE(std::signbit(valor));
}

TEST(Values, OneTreeEvaluatesForManyX)
{
    function_handle a = function_create("x*x");
    function_handle b = function_create("x+100");
    EXPECT_EQ(function_calculate(3.0, a), 9.0);
    EXPECT_EQ(function_calculate(3.0, b), 103.0);
    EXPECT_EQ(function_calculate(-2.5, a), 6.25);
    function_destroy(a);
    function_destroy(b);
}

// The thread's x keeps the last value evaluated, as if the values had been
// evaluated one call at a time.
TEST(Values, LeaveXAtTheLastValue)
{
    function_handle h = function_create("x+1");
    EXPECT_EQ(function_calculate(2.5, h), 3.5);
    EXPECT_EQ(funcion_interno::x, 2.5);
    const double xs[] = {1.0, -7.0, 4.25};
    double ys[3];
    function_calculate_many(xs, ys, 3, h);
    EXPECT_EQ(funcion_interno::x, 4.25);
    function_calculate_many(xs, ys, 0, h);
    EXPECT_EQ(funcion_interno::x, 4.25);
    function_destroy(h);
}

// Trees the check rejects end the process with status -1 when evaluated,
// rather than follow a missing operand or function.
class ValuesDeathTest : public testing::TestWithParam<const char *> {};

TEST_P(ValuesDeathTest, EndTheProcessOnATreeTheCheckRejects)
{
    function_handle h = function_create(GetParam());
    EXPECT_EXIT(function_calculate(1.0, h), testing::ExitedWithCode(255), "");
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(Malformed, ValuesDeathTest,
                         testing::Values("", "()", "3-", "sin", "sin()", "*3", "/x", "^2", "y(2)",
                                         "1+y(x)"));

TEST(ValuesDeathTest, EndTheProcessOnANullHandle)
{
    EXPECT_EXIT(function_calculate(1.0, nullptr), testing::ExitedWithCode(255), "");
}

} // namespace
