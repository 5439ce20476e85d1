// function_text: the text of each shape of formula, with its parentheses,
// numbers and names, of both languages; snprintf's contract; and the empty
// text of a rejected handle. The round trip is vuelta_test.cpp's.
#include "funcion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

double suma_doble(const double *a, void *) { return a[0] + 2 * a[1]; }
double mas_uno(const double *a, void *) { return a[0] + 1; }
double siete(const double *, void *) { return 7; }

// names_test's table, whose constant sin hides the built-in.
const function_name tabla_nombres[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"k", FUNCTION_CONSTANT, 2.5, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"f", FUNCTION_CALLBACK, 0.0, 2, suma_doble, nullptr},
    {"g", FUNCTION_CALLBACK, 0.0, 1, mas_uno, nullptr},
    {"h", FUNCTION_CALLBACK, 0.0, 0, siete, nullptr},
    {"sin", FUNCTION_CONSTANT, 4.0, 0, nullptr, nullptr},
};

struct s_tabla {
    const function_name *nombres;
    size_t cuantos;
};

const s_tabla nombres{tabla_nombres, std::size(tabla_nombres)};

int informes = 0;
void cuenta(const char *, int) { informes++; }

bool acepta(function_handle h)
{
    informes = 0;
    function_syntax_check(h, cuenta);
    return informes == 0;
}

std::string texto_de(function_handle h)
{
    const size_t largo = function_text(h, nullptr, 0);
    std::string t(largo + 1, '?');
    EXPECT_EQ(function_text(h, t.data(), t.size()), largo);
    EXPECT_EQ(t[largo], '\0');
    t.resize(largo);
    return t;
}

struct CasoTexto {
    const s_tabla *tabla; // null: function_create
    const char *texto;
    const char *escrito;
};

void PrintTo(const CasoTexto &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

class Texts : public testing::TestWithParam<CasoTexto> {};

TEST_P(Texts, AreWrittenAsTheTable)
{
    const CasoTexto &c = GetParam();
    function_handle h = c.tabla != nullptr
                            ? function_create_names(c.texto, c.tabla->nombres, c.tabla->cuantos)
                            : function_create(c.texto);
    ASSERT_TRUE(acepta(h));
    EXPECT_EQ(texto_de(h), c.escrito);
    function_destroy(h);
}

const s_tabla *const N = &nombres, *const C = nullptr;

INSTANTIATE_TEST_SUITE_P(
    Grouping, Texts,
    testing::Values(CasoTexto{N, "x+y*2", "x+y*2"}, CasoTexto{N, "(x+y)*2", "(x+y)*2"},
                    CasoTexto{N, "x-(y-1)", "x-(y-1)"}, CasoTexto{N, "(x-y)-1", "x-y-1"},
                    CasoTexto{N, "x/(y*2)", "x/(y*2)"}, CasoTexto{N, "x/y*2", "x/y*2"},
                    CasoTexto{N, "2^3^2", "2^3^2"}, CasoTexto{N, "2^(3^2)", "2^(3^2)"},
                    CasoTexto{N, "x<y==y<x", "x<y==y<x"}, CasoTexto{N, "x<(y==y)", "x<(y==y)"},
                    CasoTexto{N, "x&&y||!x", "x&&y||!x"}, CasoTexto{N, "x&&(y||x)", "x&&(y||x)"},
                    CasoTexto{N, "(x+1<y)*2", "(x+1<y)*2"}, CasoTexto{N, "  x  +\ty ", "x+y"}));

INSTANTIATE_TEST_SUITE_P(
    Signs, Texts,
    testing::Values(CasoTexto{N, "-x*y", "-x*y"}, CasoTexto{N, "-(x*y)", "-x*y"},
                    CasoTexto{N, "(-x)*y", "(-x)*y"}, CasoTexto{N, "x*-y", "x*-y"},
                    CasoTexto{N, "x*(-y)", "x*-y"}, CasoTexto{N, "x*-y*2", "x*-y*2"},
                    CasoTexto{N, "x*-(y*2)", "x*-(y*2)"}, CasoTexto{N, "-x^2", "-x^2"},
                    CasoTexto{N, "(-x)^2", "(-x)^2"}, CasoTexto{N, "2^-x", "2^-x"},
                    CasoTexto{N, "2^-x^2", "2^-x^2"}, CasoTexto{N, "(2^-x)^2", "2^(-x)^2"},
                    CasoTexto{N, "1--x", "1--x"}, CasoTexto{N, "- -x", "--x"},
                    CasoTexto{N, "+x", "+x"}, CasoTexto{N, "x+ +y", "x++y"},
                    CasoTexto{N, "!x<y", "!x<y"}, CasoTexto{N, "!(x<y)", "!(x<y)"},
                    CasoTexto{N, "!x*y", "!x*y"}, CasoTexto{N, "!(x*y)", "!(x*y)"},
                    CasoTexto{N, "-(1+x)*y", "-(1+x)*y"}, CasoTexto{N, "(-(1+x))*y", "(-(1+x))*y"},
                    CasoTexto{N, "-x+y", "-x+y"}, CasoTexto{N, "-(x+y)", "-(x+y)"},
                    CasoTexto{N, "y<-x", "y<-x"}, CasoTexto{N, "-x<y", "-x<y"},
                    CasoTexto{N, "(-x<y)*2", "(-x<y)*2"},
                    CasoTexto{N, "if(x, -y, -y*2)", "if(x,-y,-y*2)"}));

INSTANTIATE_TEST_SUITE_P(
    NumbersAndNames, Texts,
    testing::Values(CasoTexto{N, "0.1+1e300+5e-324+1e999", "0.1+1e+300+5e-324+1e999"},
                    CasoTexto{N, ".5*x+5.", "0.5*x+5"}, CasoTexto{N, "2e3", "2000"},
                    CasoTexto{N, "123456789012345678901234", "1.2345678901234569e+23"},
                    CasoTexto{N, "pi*x+e", "3.141592653589793*x+2.718281828459045"},
                    CasoTexto{N, "k*x", "k*x"}, CasoTexto{N, "f(x, -y)+g(h())", "f(x,-y)+g(h())"},
                    CasoTexto{N, "Sin(x)+SEN(y)+sin", "Sin(x)+Sin(y)+sin"},
                    CasoTexto{N, "atan2(y, x)+pow(x,2)", "atan2(y,x)+pow(x,2)"},
                    CasoTexto{N, "SQRT(x)+LOG10(x)+Exp(x)", "sqrt(x)+log10(x)+exp(x)"}));

// Handles of function_create are written in the wider language too.
INSTANTIATE_TEST_SUITE_P(
    FunctionCreate, Texts,
    testing::Values(CasoTexto{C, "2* -3", "2*-3"}, CasoTexto{C, "x* -0", "x*-0"},
                    CasoTexto{C, "-x^2", "-x^2"}, CasoTexto{C, "1e400*x", "1e999*x"},
                    CasoTexto{C, "SenH(x)", "sinh(x)"}, CasoTexto{C, "x^x^0.5", "x^x^0.5"},
                    CasoTexto{C, "-(x-1)*3", "-(x-1)*3"}, CasoTexto{C, "x*(x", "x*x"},
                    CasoTexto{C, "+x/3-2", "+x/3-2"}, CasoTexto{C, "2+ -3*x", "2+-3*x"},
                    CasoTexto{C, " -3*x", "(-3)*x"}, CasoTexto{C, "-3*x", "-3*x"}));

TEST(Text, FollowsSnprintf)
{
    function_handle h = function_create_names("x+y*2", tabla_nombres, std::size(tabla_nombres));
    EXPECT_EQ(function_text(h, nullptr, 0), 5u);
    EXPECT_EQ(function_text(h, nullptr, 100), 5u);
    char b[8] = "zzzzzzz";
    EXPECT_EQ(function_text(h, b, 0), 5u);
    EXPECT_EQ(b[0], 'z');
    EXPECT_EQ(function_text(h, b, 1), 5u);
    EXPECT_STREQ(b, "");
    EXPECT_EQ(function_text(h, b, 4), 5u);
    EXPECT_STREQ(b, "x+y");
    EXPECT_EQ(b[4], 'z');
    EXPECT_EQ(function_text(h, b, 6), 5u);
    EXPECT_STREQ(b, "x+y*2");
    function_destroy(h);
}

TEST(Text, OfARejectedHandleIsEmpty)
{
    char b[8] = "zzzzzzz";
    EXPECT_EQ(function_text(nullptr, b, sizeof b), 0u);
    EXPECT_STREQ(b, "");
    for (const char *texto : {"x+", "q", "()", ""}) {
        function_handle h = function_create_names(texto, tabla_nombres, std::size(tabla_nombres));
        b[0] = 'z';
        EXPECT_EQ(function_text(h, b, sizeof b), 0u) << texto;
        EXPECT_STREQ(b, "") << texto;
        function_destroy(h);
        h = function_create(texto);
        b[0] = 'z';
        EXPECT_EQ(function_text(h, b, sizeof b), 0u) << texto;
        EXPECT_STREQ(b, "") << texto;
        function_destroy(h);
    }
    function_handle h = function_create("x");
    function_handle d = function_derivative(h, 5);
    EXPECT_EQ(function_text(d, b, sizeof b), 0u);
    function_destroy(d);
    function_destroy(h);
}

} // namespace
