#include "funcion.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Informes = std::vector<std::pair<std::string, int>>;

Informes recibidos;
Informes otros;

void anota(const char *mensaje, int posicion) { recibidos.emplace_back(mensaje, posicion); }
void anota_otro(const char *mensaje, int posicion) { otros.emplace_back(mensaje, posicion); }

Informes informes_de(const char *texto)
{
    recibidos.clear();
    function_handle h = function_create(texto);
    function_syntax_check(h, anota);
    function_destroy(h);
    return recibidos;
}

struct CasoCheck {
    const char *texto;
    Informes informes;
};

void PrintTo(const CasoCheck &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

class Check : public testing::TestWithParam<CasoCheck> {};

TEST_P(Check, ReportsEachErrorInWalkOrder)
{
    EXPECT_EQ(informes_de(GetParam().texto), GetParam().informes)
        << "text: '" << GetParam().texto << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, Check,
    testing::Values(
        CasoCheck{"", {{"Bad Tree", 0}}}, CasoCheck{"()", {{"Bad Tree", 2}}},
        CasoCheck{"3-", {{"Missing Second Operator", 1}}},
        CasoCheck{"*3", {{"Missing First Operator", 0}}},
        CasoCheck{"2*-3", {{"Missing Second Operator", 1}}},
        CasoCheck{"1+*2", {{"Missing First Operator", 2}}},
        CasoCheck{"--x", {{"Missing Second Operator", 0}}},
        CasoCheck{"2x", {{"Missing Operator", 1}}}, CasoCheck{"x(2)", {{"Missing Operator", 0}}},
        CasoCheck{"sin", {{"Missing Argument", 0}}}, CasoCheck{"sin()", {{"Missing Argument", 0}}},
        CasoCheck{"sinx", {{"Missing Operator", 3}, {"Missing Argument", 0}}},
        CasoCheck{"y", {{"Unknow Function", 0}, {"Missing Argument", 0}}},
        CasoCheck{"foo",
                  {{"Unknow Function", 2}, {"Missing Operator", 2}, {"Missing Argument", 2}}},
        CasoCheck{"2 + 3",
                  {{"Unknow Function", 1}, {"Missing Operator", 1}, {"Missing Argument", 1}}},
        CasoCheck{"2+3 ",
                  {{"Unknow Function", 3}, {"Missing Operator", 3}, {"Missing Argument", 3}}},
        CasoCheck{"Sinh(x)", {{"Unknow Function", 3}, {"Missing Operator", 3}}},
        CasoCheck{"2 sin(x)", {{"Missing Operator", 2}}},
        // Errors inside a function's argument.
        CasoCheck{"sqrt(*x)", {{"Missing First Operator", 5}}},
        CasoCheck{"x+sin(x x)",
                  {{"Missing Operator", 8},
                   {"Unknow Function", 7},
                   {"Missing Operator", 7},
                   {"Missing Argument", 7}}},
        // Both operands of a number are reported, the first one first.
        CasoCheck{"(1)2(3)", {{"Missing Operator", 3}, {"Missing Operator", 3}}},
        // The second operand is looked at before the first.
        CasoCheck{"^/",
                  {{"Missing Second Operator", 1},
                   {"Missing Second Operator", 0},
                   {"Missing First Operator", 0}}},
        CasoCheck{"-x", {}}, CasoCheck{"+x", {}}, CasoCheck{"-(x)", {}}, CasoCheck{"2*(-3)", {}},
        CasoCheck{"(x", {}}, CasoCheck{"x)", {}}, CasoCheck{"sqrt(abs(x-2))+log(x+1)", {}}));

TEST(Check, ReportsTheSameToASecondCallback)
{
    recibidos.clear();
    otros.clear();
    function_handle h = function_create("foo+sinx");
    function_syntax_check(h, anota);
    function_syntax_check(h, anota_otro);
    function_destroy(h);
    EXPECT_FALSE(recibidos.empty());
    EXPECT_EQ(otros, recibidos);
}

// Without a callback the check has nobody to tell, but must still be safe.
TEST(Check, RunsWithoutACallback)
{
    function_handle h = function_create("foo");
    function_syntax_check(h, nullptr);
    recibidos.clear();
    function_syntax_check(h, anota);
    EXPECT_EQ(recibidos.size(), 3u);
    function_destroy(h);
}

// A null handle is the empty formula.
TEST(Check, TakesANullHandleAsAnEmptyFormula)
{
    function_handle h = function_create("x+1");
    function_destroy(h);
    recibidos.clear();
    function_syntax_check(nullptr, anota);
    EXPECT_EQ(recibidos, (Informes{{"Bad Tree", 3}}));
    function_destroy(nullptr);
}

} // namespace
