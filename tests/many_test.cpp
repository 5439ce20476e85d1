// function_calculate_many against one call of function_calculate per value:
// block edges, arrays evaluated in place, special values, the formulas that
// need the most scratch, and what ends the process.
#include "compila.h"
#include "forma/formula.h"
#include "forma/programa.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t bloque = 256; // values per block

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

// Special values first, then random bit patterns and ordinary values.
std::vector<double> equis(size_t n)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs = {0.0,
                              -0.0,
                              inf,
                              -inf,
                              std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN(),
                              5e-324,
                              -2.2e-308,
                              1.7976931348623157e308,
                              -1.7976931348623157e308,
                              1.0,
                              -1.0,
                              2.0};
    std::mt19937_64 azar(n);
    std::uniform_real_distribution<double> uniforme(-20.0, 20.0);
    while (xs.size() < n)
        xs.push_back(xs.size() % 3 == 0 ? std::bit_cast<double>(azar()) : uniforme(azar));
    xs.resize(n);
    return xs;
}

// How many of fx differ from one call per value.
int diferencias(function_handle h, const std::vector<double> &xs, const std::vector<double> &fx)
{
    int distintos = 0;
    for (size_t i = 0; i < xs.size(); i++)
        distintos += !iguales(fx[i], function_calculate(xs[i], h));
    return distintos;
}

const char *const formulas[] = {
    "5",
    "x",
    "-x",
    "x^2+1",
    "2*(x+1)^2",
    "(x+1)*(x-1)/(x*x+1)",
    "sqrt(abs(x-2))+log(x+1)",
    "exp(-x*x/2)",
    "sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+log(x+2)^2-tanh(x-1)*3+x^3/10-2",
    "x^x^0.5-2^x+x^(1+1)+(x^2)^2",
    "log10(x)*sinh(x)-cosh(x)/tanh(x)+tan(x)-exp(x)",
    "2^3^2-x/x*(x-x)",
};

TEST(Many, GivesWhatOneCallPerValueGives)
{
    for (const char *texto : formulas) {
        function_handle h = function_create(texto);
        for (size_t n : {size_t{0}, size_t{1}, bloque - 1, bloque, bloque + 1, size_t{3000}}) {
            const std::vector<double> xs = equis(n);
            std::vector<double> fx(n);
            function_calculate_many(xs.data(), fx.data(), n, h);
            EXPECT_EQ(diferencias(h, xs, fx), 0) << texto << ", " << n << " values";
        }
        function_destroy(h);
    }
}

TEST(Many, EvaluatesInPlace)
{
    for (const char *texto : formulas) {
        function_handle h = function_create(texto);
        const std::vector<double> xs = equis(bloque * 2 + 7);
        std::vector<double> fx = xs;
        function_calculate_many(fx.data(), fx.data(), fx.size(), h);
        EXPECT_EQ(diferencias(h, xs, fx), 0) << texto;
        function_destroy(h);
    }
}

TEST(Many, WritesNothingWhenThereIsNothingToDo)
{
    function_handle h = function_create("x+1");
    double x = 3.0, fx = -1.0;
    function_calculate_many(&x, &fx, 0, h);
    EXPECT_EQ(fx, -1.0);
    function_destroy(h);
}

// A tree whose two operands need as much scratch as each other needs one
// block more than either. Each level doubles the text, so the deepest
// formula that fits in a line, (a)*(a) five times over a =
// x^x*x^x+x^x*x^x, needs seven blocks; with one-character operands, as a
// rejected text may have, eight.
std::string equilibrada(const std::string &hoja, int niveles)
{
    std::string s = hoja + "*" + hoja + "+" + hoja + "*" + hoja;
    for (int i = 0; i < niveles; i++)
        s = "(" + s + ")*(" + s + ")";
    return s;
}

int registros(function_handle h)
{
    return funcion_interno::formula_de(static_cast<const funcion_interno::s_arbol *>(h))
        ->programa->registros;
}

TEST(Many, EvaluatesTheFormulaThatNeedsTheMostScratch)
{
    const std::string texto = equilibrada("x^x", 5);
    ASSERT_LE(texto.size(), 1023u);
    ASSERT_GT(equilibrada("x^x", 6).size(), 1023u);
    function_handle h = function_create(texto.c_str());
    EXPECT_EQ(registros(h), 8);
    const std::vector<double> xs = equis(bloque + 3);
    std::vector<double> fx(xs.size());
    function_calculate_many(xs.data(), fx.data(), xs.size(), h);
    EXPECT_EQ(diferencias(h, xs, fx), 0);
    function_destroy(h);
}

TEST(ManyDeathTest, EndsTheProcessOnANullHandleOrARejectedTree)
{
    const double x = 1.0;
    double fx;
    EXPECT_EXIT(function_calculate_many(&x, &fx, 1, nullptr), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(function_calculate_many(&x, &fx, 0, nullptr), testing::ExitedWithCode(255), "");
    // Unknown names make operands of a node each, so that a rejected text
    // can need more scratch than any formula.
    const std::string hondo = equilibrada("y^y", 5);
    function_handle h = function_create(hondo.c_str());
    EXPECT_EQ(registros(h), 9);
    function_destroy(h);
    for (const char *texto : {"", "3-", "sin", "*3", "1+y(x)", "x*x-(x*x-(y))", hondo.c_str()}) {
        function_handle h = function_create(texto);
        EXPECT_EXIT(function_calculate_many(&x, &fx, 1, h), testing::ExitedWithCode(255), "")
            << texto;
        function_destroy(h);
    }
}

} // namespace
