// function_create_names and the values entry points: the wider language's
// values against the same formulas written here in C++, its faults and
// their positions, wrong tables, mixing the two kinds of handle, threads
// sharing a handle, and bulk against one value at a time.
#include "funcion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A callback that counts its calls through its data and returns a + 10 b.
double cuenta(const double *a, void *datos)
{
    ++*static_cast<int *>(datos);
    return a[0] + 10.0 * a[1];
}

double uno_mas(const double *a, void *datos) { return a[0] + *static_cast<double *>(datos); }

double siete(const double *, void *) { return 7.0; }

int llamadas = 0;
double medio = 0.5;

// x and y are variables 0 and 1; k is a constant; f, g and h callbacks.
const function_name tabla[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"k", FUNCTION_CONSTANT, 2.5, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"f", FUNCTION_CALLBACK, 0.0, 2, cuenta, &llamadas},
    {"g", FUNCTION_CALLBACK, 0.0, 1, uno_mas, &medio},
    {"h", FUNCTION_CALLBACK, 0.0, 0, siete, nullptr},
    {"sin", FUNCTION_CONSTANT, 4.0, 0, nullptr, nullptr}, // hides the built-in
};

std::vector<std::string> informes;

void anota(const char *mensaje, int posicion)
{
    informes.push_back(std::string(mensaje) + "@" + std::to_string(posicion));
}

function_handle compila(const char *texto)
{
    function_handle h = function_create_names(texto, tabla, std::size(tabla));
    informes.clear();
    function_syntax_check(h, anota);
    return h;
}

struct CasoValor {
    const char *texto;
    double (*c)(double x, double y); // the same formula in C++
};

void PrintTo(const CasoValor &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

double b(bool v) { return v ? 1.0 : 0.0; }

// The C library's own, which g++ might otherwise replace by an instruction
// that treats -0 and 0 alike.
double (*volatile c_fmin)(double, double) = ::fmin;
double (*volatile c_fmax)(double, double) = ::fmax;

const double puntos[][2] = {{0.5, 3.0}, {-1.25, 0.1}, {2.0, -7.5}, {0.0, -0.0},
                            {nan, 1.0}, {1.0, nan},   {inf, -inf}, {1e300, 1e-300},
                            {0.7, 0.7}, {-3.0, 4.0},  {1.5, 2.5},  {0.3333, 12.0}};

class NamesValues : public testing::TestWithParam<CasoValor> {};

TEST_P(NamesValues, AreThoseOfTheSameFormulaInC)
{
    function_handle h = compila(GetParam().texto);
    ASSERT_TRUE(informes.empty()) << informes.front();
    for (const auto &p : puntos) {
        const double esperado = GetParam().c(p[0], p[1]);
        const double v = function_calculate_values(p, h);
        EXPECT_TRUE(iguales(v, esperado) || (std::isnan(v) && std::isnan(esperado)))
            << "x=" << p[0] << " y=" << p[1] << ": " << v << " != " << esperado;
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, NamesValues,
    testing::Values(
        // Operators, priorities, signs and blanks.
        CasoValor{"x+y*2-x/y", [](double x, double y) { return x + y * 2 - x / y; }},
        CasoValor{"x^y", [](double x, double y) { return std::pow(x, y); }},
        CasoValor{"x^2+y^2", [](double x, double y) { return std::pow(x, 2) + std::pow(y, 2); }},
        CasoValor{"2^3^2", [](double, double) { return std::pow(std::pow(2.0, 3.0), 2.0); }},
        CasoValor{"2*-x", [](double x, double) { return 2 * -x; }},
        CasoValor{"2^-x", [](double x, double) { return std::pow(2.0, -x); }},
        CasoValor{"2*-x^2", [](double x, double) { return 2 * -std::pow(x, 2.0); }},
        CasoValor{"1--x", [](double x, double) { return 1 - -x; }},
        CasoValor{"-x^2", [](double x, double) { return -std::pow(x, 2.0); }},
        CasoValor{"-x*y+1", [](double x, double y) { return -(x * y) + 1; }},
        CasoValor{"x*-y*2", [](double x, double y) { return x * -y * 2; }},
        CasoValor{" x \t+ ( y )* k ", [](double x, double y) { return x + y * 2.5; }},
        CasoValor{"2 -3", [](double, double) { return 2.0 - 3.0; }},
        CasoValor{"(x+y)*(x-y)/(x*y+1)",
                  [](double x, double y) { return (x + y) * (x - y) / (x * y + 1); }},
        // Constants and names.
        CasoValor{"2*pi*x+e", [](double x, double) { return 2 * M_PI * x + M_E; }},
        CasoValor{"2e3+sin", [](double, double) { return 2e3 + 4.0; }},
        CasoValor{"k*Sin(y*x)", [](double x, double y) { return 2.5 * std::sin(y * x); }},
        // The functions of one argument.
        CasoValor{"sqrt(x)+abs(y)+log10(x)+log(y)+exp(x)",
                  [](double x, double y) {
                      return std::sqrt(x) + std::fabs(y) + std::log10(x) + std::log(y) +
                             std::exp(x);
                  }},
        CasoValor{"SINH(x)-CosH(y)+tanh(x)+SEN(y)+cos(x)-TAN(y)",
                  [](double x, double y) {
                      return std::sinh(x) - std::cosh(y) + std::tanh(x) + std::sin(y) +
                             std::cos(x) - std::tan(y);
                  }},
        CasoValor{"asin(x)+acos(y)+atan(x)",
                  [](double x, double y) { return std::asin(x) + std::acos(y) + std::atan(x); }},
        CasoValor{"asinh(x)+acosh(y)+atanh(x)",
                  [](double x, double y) { return std::asinh(x) + std::acosh(y) + std::atanh(x); }},
        CasoValor{"cbrt(x)+log2(y)+exp2(x)+log1p(y)+expm1(x)",
                  [](double x, double y) {
                      return std::cbrt(x) + std::log2(y) + std::exp2(x) + std::log1p(y) +
                             std::expm1(x);
                  }},
        CasoValor{"erf(x)+erfc(y)+tgamma(x)+lgamma(y)",
                  [](double x, double y) {
                      return std::erf(x) + std::erfc(y) + std::tgamma(x) + std::lgamma(y);
                  }},
        CasoValor{"floor(x)+ceil(y)+round(x*y)+trunc(y)",
                  [](double x, double y) {
                      return std::floor(x) + std::ceil(y) + std::round(x * y) + std::trunc(y);
                  }},
        CasoValor{"rint(x*2.5)-rint(y)",
                  [](double x, double y) { return std::rint(x * 2.5) - std::rint(y); }},
        // Of two.
        CasoValor{"atan2(y, x)+hypot(x,y)",
                  [](double x, double y) { return std::atan2(y, x) + std::hypot(x, y); }},
        CasoValor{
            "pow(x,y)-pow(y,2)+fmod(x,y)",
            [](double x, double y) { return std::pow(x, y) - std::pow(y, 2) + std::fmod(x, y); }},
        CasoValor{"min(x,y)*3+max(x,y)",
                  [](double x, double y) { return c_fmin(x, y) * 3 + c_fmax(x, y); }},
        // Comparisons and logic, NaN included.
        CasoValor{"(x<y)+2*(x<=y)+4*(x>y)+8*(x>=y)+16*(x==y)+32*(x!=y)",
                  [](double x, double y) {
                      return b(x < y) + 2 * b(x <= y) + 4 * b(x > y) + 8 * b(x >= y) +
                             16 * b(x == y) + 32 * b(x != y);
                  }},
        CasoValor{"x<y==y<x", [](double x, double y) { return b(b(x < y) == b(y < x)); }},
        CasoValor{"x+1<y-1", [](double x, double y) { return b(x + 1 < y - 1); }},
        CasoValor{"x&&y||!x", [](double x, double y) { return b((x != 0 && y != 0) || x == 0); }},
        CasoValor{"!x<y", [](double x, double y) { return b(b(x == 0) < y); }},
        CasoValor{"x||y&&0", [](double x, double y) { return b(x != 0 || (y != 0 && false)); }},
        CasoValor{"if(x<y, x*2, y^2)",
                  [](double x, double y) { return x < y ? x * 2 : std::pow(y, 2); }},
        CasoValor{"if(x, y, -y)", [](double x, double y) { return x != 0 ? y : -y; }},
        CasoValor{"if(1<2, x, y)+if(0, x, 3)", [](double x, double) { return x + 3.0; }},
        // The caller's functions.
        CasoValor{"g(x)*g(y)", [](double x, double y) { return (x + 0.5) * (y + 0.5); }},
        CasoValor{"h()+g(h())", [](double, double) { return 7.0 + 7.5; }},
        CasoValor{"f(x, y)-f(1,2)",
                  [](double x, double y) { return (x + 10 * y) - (1.0 + 10 * 2.0); }}));

// A value for every variable a test declares, in the order declared.
TEST(Names, EvaluateTheTakenBranchAndShortCircuitOnly)
{
    struct Caso {
        const char *texto;
        double x;
        double valor;
        int llamadas; // of f, one value and in bulk alike
    };
    const Caso casos[] = {
        {"if(x<1, 5, f(x,x))", 0.0, 5.0, 0}, {"if(x<1, 5, f(x,x))", 2.0, 22.0, 1},
        {"if(x, f(1,x), 3)", 0.0, 3.0, 0},   {"x && f(x,0)", 0.0, 0.0, 0},
        {"x && f(x,0)", 2.0, 1.0, 1},        {"x || f(x,0)", 2.0, 1.0, 0},
        {"x || f(x,0)", 0.0, 0.0, 1},        {"f(0,0)+f(x,0)*0", 3.0, 0.0, 2},
        {"if(0, f(1,1), 2)", 3.0, 2.0, 0},   {"x && if(x>1, f(x,0), 0)", 0.0, 0.0, 0},
    };
    for (const Caso &c : casos) {
        function_handle h = compila(c.texto);
        ASSERT_TRUE(informes.empty()) << c.texto;
        const double v[] = {c.x, 0.0};
        llamadas = 0;
        EXPECT_EQ(function_calculate_values(v, h), c.valor) << c.texto;
        EXPECT_EQ(llamadas, c.llamadas) << c.texto;
        // In bulk, over 300 values of which one takes the other branch.
        std::vector<double> xs(300, c.x), ys(300, 0.0), fx(300);
        xs[299] = c.x == 0.0 ? 2.0 : 0.0;
        const double *columnas[] = {xs.data(), ys.data()};
        llamadas = 0;
        function_calculate_many_values(columnas, fx.data(), xs.size(), h);
        int esperadas = 299 * c.llamadas;
        const double v2[] = {xs[299], 0.0};
        const int antes = llamadas;
        llamadas = 0;
        const double ultimo = function_calculate_values(v2, h);
        esperadas += llamadas;
        EXPECT_EQ(antes, esperadas) << c.texto;
        EXPECT_EQ(fx[0], c.valor) << c.texto;
        EXPECT_EQ(fx[299], ultimo) << c.texto;
        function_destroy(h);
    }
}

TEST(Names, LgammaLeavesSigngamAlone)
{
    function_handle h = compila("lgamma(x)");
    signgam = 7;
    const double v[] = {-0.5, 0.0};
    EXPECT_EQ(function_calculate_values(v, h), std::lgamma(-0.5));
    signgam = 7;
    function_calculate_values(v, h);
    EXPECT_EQ(signgam, 7);
    function_destroy(h);
}

// Texts accepted by function_create give the same bits with x declared alone.
TEST(Names, GiveTheValuesOfFunctionCreateWithXAlone)
{
    const function_name solo_x[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};
    for (const char *texto :
         {"x^2+1", "-x^2", "2^3^2", "-(x-1)*3", "sqrt(x)*Sin(x)/LOG(x+3)", "1-2-x", "x* -1",
          "x^2*(x+1)^2", "SenH(x)+COSH(x)-x/.5e1", "(-x*sqrt(x))", "2* -3", "-sin(x)*cos(x)",
          "x^x^0.5", "abs(x)-exp(-x)"}) {
        function_handle viejo = function_create(texto);
        function_handle nuevo = function_create_names(texto, solo_x, 1);
        informes.clear();
        function_syntax_check(nuevo, anota);
        EXPECT_TRUE(informes.empty()) << texto << ": " << informes.front();
        for (double x : {-2.5, -0.0, 0.5, 1.0, 3.75, nan, inf, 1e-310}) {
            const double a = function_calculate(x, viejo), b = function_calculate(x, nuevo);
            EXPECT_TRUE(iguales(a, b) || (std::isnan(a) && std::isnan(b))) << texto << " at " << x;
        }
        function_destroy(viejo);
        function_destroy(nuevo);
    }
}

struct CasoFalta {
    const char *texto;
    const char *informes; // message@position, separated by "; "
};

void PrintTo(const CasoFalta &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

class NamesFaults : public testing::TestWithParam<CasoFalta> {};

TEST_P(NamesFaults, AreReportedInTheOrderOfTheText)
{
    function_handle h = compila(GetParam().texto);
    std::string todos;
    for (const std::string &i : informes)
        todos += (todos.empty() ? "" : "; ") + i;
    EXPECT_EQ(todos, GetParam().informes);
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NamesFaults,
    testing::Values(
        CasoFalta{"", "Bad Tree@0"}, CasoFalta{"   ", "Bad Tree@3"}, CasoFalta{"()", "Bad Tree@0"},
        CasoFalta{"1+()", "Bad Tree@2"}, CasoFalta{"sinx", "Unknown Name@0"},
        CasoFalta{"x+X", "Unknown Name@2"}, CasoFalta{"q(1, x)", "Unknown Name@0"},
        CasoFalta{"2x", "Missing Operator@1"}, CasoFalta{"x y", "Missing Operator@2"},
        CasoFalta{"(x)(y)", "Missing Operator@3"}, CasoFalta{"*3", "Missing First Operator@0"},
        CasoFalta{"(<x)", "Missing First Operator@1"}, CasoFalta{"3-", "Missing Second Operator@1"},
        CasoFalta{"2*^3", "Missing Second Operator@1"},
        CasoFalta{"x &&", "Missing Second Operator@2"}, CasoFalta{"-", "Missing Second Operator@0"},
        CasoFalta{"2$3", "Unknow Function@1; Missing Operator@2"},
        CasoFalta{"x = y", "Unknow Function@2; Missing Operator@4"},
        CasoFalta{"x & y | 1", "Unknow Function@2; Missing Operator@4; Unknow Function@6; "
                               "Missing Operator@8"},
        CasoFalta{"cos()", "Missing Argument@0"}, CasoFalta{"f()", "Missing Argument@0"},
        CasoFalta{"f(1)", "Wrong Number Of Arguments@0"},
        CasoFalta{"h(1)", "Wrong Number Of Arguments@0"},
        CasoFalta{"atan2(1,2,3)", "Wrong Number Of Arguments@0"},
        CasoFalta{"if(1,2)", "Wrong Number Of Arguments@0"}, CasoFalta{"1,2", "Misplaced Comma@1"},
        CasoFalta{"(1,2)", "Misplaced Comma@2"}, CasoFalta{"f((1,2),3)", "Misplaced Comma@4"},
        CasoFalta{"f(,1)", "Empty Argument@2"}, CasoFalta{"f(1,)", "Empty Argument@4"},
        CasoFalta{"min(1,,2)", "Wrong Number Of Arguments@0; Empty Argument@6"},
        CasoFalta{"cos", "Missing Parenthesis After Function@0"},
        CasoFalta{"1+exp", "Missing Parenthesis After Function@2"},
        CasoFalta{"x(2)", "Not A Function@0"}, CasoFalta{"k (2)", "Not A Function@0"},
        CasoFalta{"pi(x)", "Not A Function@0"}, CasoFalta{"(x+1", "Unmatched Parenthesis@0"},
        CasoFalta{"f(x,1", "Unmatched Parenthesis@1"}, CasoFalta{"x+1)", "Unmatched Parenthesis@3"},
        CasoFalta{"(x))*(2", "Unmatched Parenthesis@3; Unmatched Parenthesis@5"},
        CasoFalta{"cos(x x)+q", "Missing Operator@6; Unknown Name@9"}));

function_name entrada(const char *nombre, function_kind tipo, int aridad = 0,
                      function_callback f = nullptr)
{
    return {nombre, tipo, 0.0, aridad, f, nullptr};
}

struct CasoTabla {
    std::vector<function_name> tabla;
    const char *texto;
    const char *informes; // message@position, separated by "; "
};

// A wrong entry i is reported at -1 - i, every fault of every entry, before
// the faults of the text; the process goes on, and the right entries still
// name what they name.
TEST(Names, AWrongTableIsReportedAndTheProcessGoesOn)
{
    const function_name x = entrada("x", FUNCTION_VARIABLE);
    const CasoTabla casos[] = {
        {{entrada(nullptr, FUNCTION_VARIABLE)}, "1", "Bad Name@-1"},
        {{entrada("", FUNCTION_CONSTANT)}, "1", "Bad Name@-1"},
        {{entrada("a-b", FUNCTION_VARIABLE)}, "1", "Bad Name@-1"},
        {{entrada("a b", FUNCTION_VARIABLE)}, "1", "Bad Name@-1"},
        {{entrada("1a", FUNCTION_VARIABLE)}, "1", "Bad Name@-1"},
        {{x, entrada("y", FUNCTION_CONSTANT), x}, "x", "Name Given Twice@-3"},
        {{entrada("f", FUNCTION_CALLBACK, -1, siete)}, "1", "Bad Arity@-1"},
        {{entrada("f", FUNCTION_CALLBACK, 9, siete)}, "1", "Bad Arity@-1"},
        {{entrada("f", FUNCTION_CALLBACK, 1, nullptr)}, "1", "Missing Callback@-1"},
        {{entrada("v", static_cast<function_kind>(3))}, "1", "Unknown Kind@-1"},
        {{entrada("a-b", FUNCTION_VARIABLE), x, entrada("f", FUNCTION_CALLBACK, 9, nullptr)},
         "x+1",
         "Bad Name@-1; Bad Arity@-3; Missing Callback@-3"},
        {{entrada("a-b", FUNCTION_VARIABLE), x}, "x*2", "Bad Name@-1"},
        {{x, entrada("f", FUNCTION_CALLBACK, 1, nullptr)},
         "f(x)+",
         "Missing Callback@-2; "
         "Unknown Name@0; "
         "Missing Second Operator@4"},
    };
    for (const CasoTabla &c : casos) {
        function_handle h = function_create_names(c.texto, c.tabla.data(), c.tabla.size());
        informes.clear();
        function_syntax_check(h, anota);
        std::string todos;
        for (const std::string &i : informes)
            todos += (todos.empty() ? "" : "; ") + i;
        EXPECT_EQ(todos, c.informes) << c.texto;
        function_destroy(h);
    }
    function_handle h = function_create_names("1", nullptr, 1);
    informes.clear();
    function_syntax_check(h, anota);
    EXPECT_EQ(informes, std::vector<std::string>{"Missing Table@-1"});
    function_destroy(h);
}

// A long table is checked for repeats another way than a short one.
TEST(Names, ALongTableIsCheckedForRepeatsToo)
{
    std::vector<std::string> textos;
    for (int i = 0; i < 40; i++)
        textos.push_back("v" + std::to_string(i));
    std::vector<function_name> extensa;
    for (const std::string &t : textos)
        extensa.push_back(entrada(t.c_str(), FUNCTION_VARIABLE));
    function_handle h = function_create_names("v39+v0", extensa.data(), extensa.size());
    informes.clear();
    function_syntax_check(h, anota);
    EXPECT_TRUE(informes.empty());
    function_destroy(h);
    extensa[25].name = "v7";
    extensa[31].name = "v7";
    h = function_create_names("1", extensa.data(), extensa.size());
    informes.clear();
    function_syntax_check(h, anota);
    EXPECT_EQ(informes, (std::vector<std::string>{"Name Given Twice@-26", "Name Given Twice@-32"}));
    function_destroy(h);
}

TEST(Names, AcceptRightTablesAndNamesOfEveryShape)
{
    const function_name buenas[] = {
        {"_", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
        {"a_1", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
        {"A_1", FUNCTION_CONSTANT, 3.0, 0, nullptr, nullptr},
        {"f8", FUNCTION_CALLBACK, 0.0, 8, cuenta, &llamadas},
    };
    function_handle h = function_create_names("_*a_1+A_1+f8(1,2,3,4,5,6,7,8)", buenas, 4);
    informes.clear();
    function_syntax_check(h, anota);
    EXPECT_TRUE(informes.empty());
    const double v[] = {2.0, 5.0};
    EXPECT_EQ(function_calculate_values(v, h), 2.0 * 5.0 + 3.0 + 21.0);
    function_destroy(h);
    // No names at all, and a null text, which is empty.
    h = function_create_names("2*pi", nullptr, 0);
    EXPECT_EQ(function_calculate_values(nullptr, h), 2 * M_PI);
    EXPECT_EQ(function_calculate(5.0, h), 2 * M_PI);
    function_destroy(h);
    h = function_create_names(nullptr, nullptr, 0);
    informes.clear();
    function_syntax_check(h, anota);
    EXPECT_EQ(informes, std::vector<std::string>{"Bad Tree@0"});
    function_destroy(h);
}

TEST(Names, MixWithTheEntryPointsOfOneVariable)
{
    const function_name t[] = {{"t", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
                               {"w", FUNCTION_CONSTANT, 3.0, 0, nullptr, nullptr}};
    function_handle h = function_create_names("w*t^2", t, 2);
    EXPECT_EQ(function_calculate(2.0, h), 12.0);
    const double ts[] = {1.0, 2.0, 3.0};
    double fx[3];
    function_calculate_many(ts, fx, 3, h);
    EXPECT_EQ(fx[2], 27.0);
    function_destroy(h);
    // A handle of function_create takes values[0] as x.
    h = function_create("x*10+1");
    const double v[] = {4.0};
    EXPECT_EQ(function_calculate_values(v, h), 41.0);
    const double *columnas[] = {ts};
    function_calculate_many_values(columnas, fx, 3, h);
    EXPECT_EQ(fx[0], 11.0);
    EXPECT_EQ(fx[2], 31.0);
    function_destroy(h);
}

TEST(NamesDeathTest, EndTheProcessWhereACallSuppliesTooFewVariables)
{
    function_handle h = compila("x+y");
    const double x = 1.0;
    double fx;
    EXPECT_EXIT(function_calculate(1.0, h), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(function_calculate_many(&x, &fx, 1, h), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(function_calculate_values(&x, nullptr), testing::ExitedWithCode(255), "");
    function_destroy(h);
    // A text with faults, as with function_create.
    h = compila("x+");
    const double v[] = {1.0, 2.0};
    EXPECT_EXIT(function_calculate_values(v, h), testing::ExitedWithCode(255), "");
    function_destroy(h);
}

TEST(Names, ThreadsShareAHandleEachWithItsOwnValues)
{
    function_handle h = compila("x*cos(y)+if(x>y, g(x), hypot(x, y))");
    ASSERT_TRUE(informes.empty());
    constexpr int hilos = 8, n = 2000;
    std::vector<int> distintos(hilos, -1);
    std::vector<std::thread> t;
    for (int i = 0; i < hilos; i++)
        t.emplace_back([&, i] {
            int d = 0;
            for (int k = 0; k < n; k++) {
                const double v[] = {i + k * 0.001, k - i * 0.5};
                const double esperado = v[0] > v[1] ? v[0] + 0.5 : std::hypot(v[0], v[1]);
                d += !iguales(function_calculate_values(v, h), v[0] * std::cos(v[1]) + esperado);
            }
            distintos[i] = d;
        });
    for (auto &h : t)
        h.join();
    EXPECT_EQ(distintos, std::vector<int>(hilos, 0));
    function_destroy(h);
}

// Random values: special ones and bit patterns among ordinary ones.
std::vector<double> valores(size_t n, unsigned semilla)
{
    std::mt19937_64 azar(semilla);
    std::uniform_real_distribution<double> uniforme(-4.0, 4.0);
    const double especiales[] = {0.0, -0.0, inf, -inf, nan, 5e-324, 1.0, -1.0, 2.0};
    std::vector<double> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = i < std::size(especiales) && semilla % 2 == 0 ? especiales[i]
               : i % 5 == 0                                  ? std::bit_cast<double>(azar())
                                                             : uniforme(azar);
    return v;
}

TEST(Names, InBulkGiveTheValuesOfOneAtATime)
{
    for (const char *texto :
         {"x*y+k", "x^2-y^2", "if(x<y, x, y^2)", "x&&y||!x", "f(x,y)*g(y)", "atan2(y,x)*(x<=y)",
          "if(x, f(x,1), g(y))+h()", "x||f(y,1)", "min(x,y)/max(1,y)", "y", "k*2",
          "(x*y+(x-y)*(x+y))*((x+1)*(y-1)-(x*x-y))"}) {
        function_handle h = compila(texto);
        ASSERT_TRUE(informes.empty()) << texto;
        for (size_t n :
             {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{257}, size_t{3000}}) {
            std::vector<double> xs = valores(n, 2), ys = valores(n, 3), fx(n, -1.0);
            const double *columnas[] = {xs.data(), ys.data()};
            function_calculate_many_values(columnas, fx.data(), n, h);
            int distintos = 0;
            for (size_t i = 0; i < n; i++) {
                const double v[] = {xs[i], ys[i]};
                const double a = function_calculate_values(v, h);
                distintos += !(iguales(a, fx[i]) || (std::isnan(a) && std::isnan(fx[i])));
            }
            EXPECT_EQ(distintos, 0) << texto << " n=" << n;
            // In place, over either array.
            std::vector<double> enx = xs, eny = ys;
            const double *sobre_x[] = {enx.data(), ys.data()};
            function_calculate_many_values(sobre_x, enx.data(), n, h);
            const double *sobre_y[] = {xs.data(), eny.data()};
            function_calculate_many_values(sobre_y, eny.data(), n, h);
            for (size_t i = 0; i < n; i++) {
                EXPECT_TRUE(iguales(enx[i], fx[i]) || (std::isnan(enx[i]) && std::isnan(fx[i])))
                    << texto << " in place of x at " << i;
                EXPECT_TRUE(iguales(eny[i], fx[i]) || (std::isnan(eny[i]) && std::isnan(fx[i])))
                    << texto << " in place of y at " << i;
            }
        }
        function_destroy(h);
    }
}

} // namespace

namespace {

std::string repite(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// The deepest texts of 1023 characters compile, check clean and evaluate,
// one value and in bulk, to what the same nesting computes here.
TEST(NamesLimits, TheDeepestTextsEvaluate)
{
    struct Caso {
        std::string texto;
        double (*c)(double x);
    };
    const Caso casos[] = {
        {repite("(", 511) + "x" + repite(")", 511), [](double x) { return x; }},
        {repite("-", 1022) + "x", [](double x) { return x; }},
        {repite("!", 1021) + "x", [](double x) { return b(x == 0); }},
        {repite("cos(", 204) + "x" + repite(")", 204),
         [](double x) {
             for (int i = 0; i < 204; i++)
                 x = std::cos(x);
             return x;
         }},
        {repite("if(x<1,x,", 102) + "x" + repite(")", 102), [](double x) { return x; }},
        {repite("g(", 339) + "x" + repite(")", 339), [](double x) { return x + 339 * 0.5; }},
        {"x" + repite("^x", 511),
         [](double x) {
             double r = x;
             for (int i = 0; i < 511; i++)
                 r = std::pow(r, x);
             return r;
         }},
    };
    for (const Caso &c : casos) {
        ASSERT_LE(c.texto.size(), 1023u);
        function_handle h = compila(c.texto.c_str());
        EXPECT_TRUE(informes.empty()) << c.texto.substr(0, 20) << ": " << informes.front();
        std::vector<double> xs = {0.25, 0.0, 1.0, 3.0}, ys(xs.size(), 0.0), fx(xs.size());
        const double *columnas[] = {xs.data(), ys.data()};
        function_calculate_many_values(columnas, fx.data(), xs.size(), h);
        for (size_t i = 0; i < xs.size(); i++) {
            const double v[] = {xs[i], 0.0};
            EXPECT_EQ(function_calculate_values(v, h), c.c(xs[i])) << c.texto.substr(0, 20);
            EXPECT_EQ(fx[i], c.c(xs[i])) << c.texto.substr(0, 20);
        }
        function_destroy(h);
    }
}

} // namespace
