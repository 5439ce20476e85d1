// The deepest and longest formulas a text of 1023 characters can hold.
#include "funcion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> vistos;

void anota(const char *mensaje, int posicion)
{
    vistos.push_back(std::string(mensaje) + "@" + std::to_string(posicion));
}

std::string repite(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

double calcula(const std::string &texto, double x)
{
    EXPECT_LE(texto.size(), 1023u);
    function_handle h = function_create(texto.c_str());
    vistos.clear();
    function_syntax_check(h, anota);
    EXPECT_TRUE(vistos.empty()) << vistos.front();
    double v = function_calculate(x, h), muchos[3];
    const double xs[3] = {x, x, x};
    function_calculate_many(xs, muchos, 3, h);
    function_destroy(h);
    for (double m : muchos)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(m), std::bit_cast<std::uint64_t>(v));
    return v;
}

TEST(Limits, DeepestParentheses)
{
    EXPECT_EQ(calcula(repite("(", 511) + "x" + repite(")", 511), 0.25), 0.25);
}

TEST(Limits, DeepestFunctionCalls)
{
    double esperado = 0.25;
    for (int i = 0; i < 204; i++)
        esperado = std::sin(esperado);
    EXPECT_EQ(calcula(repite("sin(", 204) + "x" + repite(")", 204), 0.25), esperado);
}

TEST(Limits, LongestRightEdge)
{
    // 1-(1-(1-(...(1-x)...))): every insertion walks down the whole edge.
    double esperado = 0.25;
    for (int i = 0; i < 255; i++)
        esperado = 1 - esperado;
    EXPECT_EQ(calcula(repite("1-(", 255) + "x" + repite(")", 255), 0.25), esperado);
}

TEST(Limits, LongestChain)
{
    EXPECT_EQ(calcula("x" + repite("+x", 511), 0.5), 256.0);
    EXPECT_EQ(calcula("x" + repite("^x", 511), 1.0), 1.0);
}

// Rejected texts build chains of first operands as deep as the text is long.
TEST(Limits, LongestRejectedTexts)
{
    const struct {
        std::string texto;
        size_t informes;
        std::string primero;
    } tabla[] = {
        {std::string(1023, 'y'), 3, "Unknow Function@1022"},
        {std::string(1023, ' '), 3, "Unknow Function@1022"},
        {std::string(1023, 'x'), 1022, "Missing Operator@1022"},
        {std::string(1023, '-'), 1023, "Missing Second Operator@1022"},
        {std::string(1023, '('), 1, "Bad Tree@1023"},
    };
    for (const auto &fila : tabla) {
        function_handle h = function_create(fila.texto.c_str());
        vistos.clear();
        function_syntax_check(h, anota);
        function_destroy(h);
        ASSERT_EQ(vistos.size(), fila.informes) << fila.texto.substr(0, 3);
        EXPECT_EQ(vistos.front(), fila.primero);
    }
}

} // namespace
