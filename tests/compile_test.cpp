#include "compila.h"
#include "describe.h"
#include "funcion.h"
#include "referencia.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace funcion_interno;

namespace {

struct CasoArbol {
    const char *texto;
    const char *arbol;
};

void PrintTo(const CasoArbol &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

class Trees : public testing::TestWithParam<CasoArbol> {};

TEST_P(Trees, HaveTheShapeThePrioritiesGive)
{
    function_handle h = function_create(GetParam().texto);
    EXPECT_EQ(describe(static_cast<const s_arbol *>(h)), GetParam().arbol)
        << "text: '" << GetParam().texto << "'";
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, Trees,
    testing::Values(CasoArbol{"", "nul:0"}, CasoArbol{"()", "nul:0"}, CasoArbol{"x", "x:0"},
                    CasoArbol{"x^2+1", R"("+":3 ("^":1 (x:0, 2:2), 1:4))"},
                    CasoArbol{"1-2*x", R"("-":1 (1:0, "*":3 (2:2, x:4)))"},
                    CasoArbol{"1-2-x", R"("-":3 ("-":1 (1:0, 2:2), x:4))"},
                    CasoArbol{"8/4/2", R"("/":3 ("/":1 (8:0, 4:2), 2:4))"},
                    CasoArbol{"2^3^2", R"("^":3 ("^":1 (2:0, 3:2), 2:4))"},
                    CasoArbol{"(2+3)*4", R"("*":5 ("+":2 (2:1, 3:3), 4:6))"},
                    CasoArbol{"2*(x+1)^2", R"("*":1 (2:0, "^":7 ("+":4 (x:3, 1:5), 2:8)))"},
                    CasoArbol{"-x^2", R"("-":0 (none, "^":2 (x:1, 2:3)))"},
                    CasoArbol{"sin(x)*2", R"("*":6 (sin:0 (none, x:4), 2:7))"},
                    CasoArbol{"2*-3", R"("-":2 ("*":1 (2:0, none), 3:3))"},
                    CasoArbol{"2*(-3)", R"("*":1 (2:0, "-":3 (none, 3:4)))"},
                    CasoArbol{"2x", "x:1 (2:0, none)"}, CasoArbol{"x2", "2:1 (x:0, none)"},
                    CasoArbol{"sinx", "x:3 (sin:0, none)"},
                    // Parentheses are never matched: they only shift the priorities.
                    CasoArbol{"((x))", "x:2"}, CasoArbol{"x*(x", R"("*":1 (x:0, x:3))"},
                    CasoArbol{"x)", "x:0"}, CasoArbol{"x)+1", R"("+":2 (x:0, 1:3))"},
                    // A number read after blanks starts at the first blank.
                    CasoArbol{"2* 3", R"("*":1 (2:0, 3:2))"}));

TEST(Trees, CarryBasePriorityPlusParenthesisOffset)
{
    function_handle h = function_create("((x))");
    EXPECT_EQ(static_cast<const s_arbol *>(h)->prioridad, -20);
    function_destroy(h);

    h = function_create("(x-1)*x^(2)");
    const s_arbol *por = static_cast<const s_arbol *>(h);
    EXPECT_EQ(describe(por), R"("*":5 ("-":2 (x:1, 1:3), "^":7 (x:6, 2:9)))");
    EXPECT_EQ(por->prioridad, 2);
    EXPECT_EQ(por->hoja1->prioridad, 4 - 10);
    EXPECT_EQ(por->hoja1->hoja1->prioridad, -10);
    EXPECT_EQ(por->hoja2->prioridad, 1);
    EXPECT_EQ(por->hoja2->hoja2->prioridad, -10);
    function_destroy(h);
}

TEST(Trees, PriorityOfOperatorCharacters)
{
    const struct {
        char c;
        int prioridad;
    } tabla[] = {{'^', 1}, {'*', 2}, {'/', 2}, {'+', 4}, {'-', 4}, {'(', -1}, {'x', -1}};
    for (const auto &fila : tabla)
        EXPECT_EQ(prioridad_de(fila.c), fila.prioridad) << fila.c;
}

// A text without tokens leaves the root as it was made: every field zero.
TEST(Trees, StartFromAnEmptyNode)
{
    function_handle h = function_create("()");
    const s_arbol *a = static_cast<const s_arbol *>(h);
    EXPECT_EQ(a->tipo, tipo_nul);
    EXPECT_EQ(a->hoja1, nullptr);
    EXPECT_EQ(a->hoja2, nullptr);
    EXPECT_EQ(a->funcion, nullptr);
    EXPECT_EQ(a->valor, 0.0);
    EXPECT_EQ(a->prioridad, 0);
    EXPECT_EQ(a->cursor, 0);
    EXPECT_EQ(a->operador, 0);
    EXPECT_EQ(a->variable, 0);
    function_destroy(h);
}

// The compiler copies the text: the caller's string may change afterwards.
TEST(Trees, DoNotDependOnTheCallersText)
{
    char texto[] = "x+1";
    function_handle h = function_create(texto);
    texto[0] = '9';
    texto[2] = 'y';
    EXPECT_EQ(function_calculate(5.0, h), 6.0);
    function_destroy(h);
}

// The library builds, node for node, the tree that inserting each token by
// walking the right edge down from the root builds: on random texts, and on
// the longest of every shape.
TEST(Trees, AreThoseOfTheWalkFromTheRoot)
{
    const char *const piezas[] = {"x", "2",   "1.5",  "+",     "-", "*", "/",  "^",  "(",
                                  ")", "sin", "sqrt", "log10", "y", " ", "e5", "1e", "Sinh"};
    std::mt19937 azar(1023);
    std::uniform_int_distribution<size_t> pieza(0, std::size(piezas) - 1), largo(0, 60);
    std::vector<std::string> textos;
    for (int i = 0; i < 3000; i++) {
        std::string t;
        for (size_t n = largo(azar); n > 0; n--)
            t += piezas[pieza(azar)];
        textos.push_back(t);
    }
    std::string edge, nested, chain = "x";
    for (int i = 0; i < 255; i++)
        edge = "1-(" + edge;
    edge += "x" + std::string(255, ')');
    nested = std::string(511, '(') + "x" + std::string(511, ')');
    while (chain.size() < 1021)
        chain += "^x";
    textos.insert(textos.end(), {edge, nested, chain, std::string(1023, '-')});
    for (const std::string &t : textos) {
        function_handle h = function_create(t.c_str());
        const std::string suyo = todo_el_arbol(static_cast<const s_arbol *>(h));
        function_destroy(h);
        ASSERT_EQ(suyo, arbol_de_referencia(t.c_str())) << "text: '" << t << "'";
    }
}

} // namespace
