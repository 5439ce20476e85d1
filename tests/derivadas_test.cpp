// function_derivative: each operation's derivative against the same
// derivative written here in C++, to the bit where it has the same
// operations; the reports of what has no derivative; callbacks; higher and
// mixed derivatives; and the sizes of derivatives of long chains.
#include "forma/formula.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

double b(bool v) { return v ? 1.0 : 0.0; }

int llamadas = 0;

// a + 0.5, counting its calls.
double mas_medio(const double *a, void *)
{
    llamadas++;
    return a[0] + 0.5;
}

// x and y are entries 0 and 2; k a constant, g a callback.
const function_name tabla[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"k", FUNCTION_CONSTANT, 2.5, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"g", FUNCTION_CALLBACK, 0.0, 1, mas_medio, nullptr},
};
constexpr size_t entrada_x = 0, entrada_y = 2;

std::vector<std::string> informes;

void anota(const char *mensaje, int posicion)
{
    informes.push_back(std::string(mensaje) + "@" + std::to_string(posicion));
}

std::string informes_de(function_handle h)
{
    informes.clear();
    function_syntax_check(h, anota);
    std::string todos;
    for (const std::string &i : informes)
        todos += (todos.empty() ? "" : "; ") + i;
    return todos;
}

function_handle compila(const char *texto)
{
    function_handle h = function_create_names(texto, tabla, std::size(tabla));
    EXPECT_EQ(informes_de(h), "") << texto;
    return h;
}

// Inside the domains of asin and the like, at 0, beyond, and not numbers.
const double xs[] = {-2.5, -1.25, -0.75, -0.3, 0.0, 0.2, 0.5, 0.9, 1.5, 3.0, 7.25, nan, inf};
const double ys[] = {-1.5, 0.4, 2.0, 3.5};

struct CasoDerivada {
    const char *texto;
    size_t entrada;
    double (*c)(double x, double y); // the derivative, written here
    double tolerancia;               // relative; 0 with absoluta 0: to the bit
    double absoluta = 0.0;
};

void PrintTo(const CasoDerivada &c, std::ostream *os)
{
    *os << "d(" << c.texto << ")/d" << (c.entrada == entrada_x ? "x" : "y");
}

bool cerca(double a, double b, double tolerancia, double absoluta)
{
    if (tolerancia == 0.0 && absoluta == 0.0)
        return iguales(a, b);
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= tolerancia * std::fabs(b) + absoluta || a == b;
}

class Derivatives : public testing::TestWithParam<CasoDerivada> {};

// One value at a time and in bulk, over every pair of xs and ys.
TEST_P(Derivatives, AreTheDerivativesWrittenInC)
{
    const CasoDerivada &caso = GetParam();
    function_handle f = compila(caso.texto);
    function_handle d = function_derivative(f, caso.entrada);
    ASSERT_EQ(informes_de(d), "");
    std::vector<double> px, py;
    for (double x : xs)
        for (double y : ys) {
            px.push_back(x);
            py.push_back(y);
        }
    std::vector<double> muchos(px.size());
    const double *columnas[] = {px.data(), py.data()};
    function_calculate_many_values(columnas, muchos.data(), px.size(), d);
    int distintos = 0;
    for (size_t i = 0; i < px.size(); i++) {
        const double v[] = {px[i], py[i]};
        const double uno = function_calculate_values(v, d), c = caso.c(px[i], py[i]);
        if ((!cerca(uno, c, caso.tolerancia, caso.absoluta) || !iguales(uno, muchos[i])) &&
            distintos++ < 3)
            ADD_FAILURE() << "x=" << px[i] << " y=" << py[i] << ": " << uno << " and " << muchos[i]
                          << " instead of " << c;
    }
    EXPECT_EQ(distintos, 0);
    function_destroy(d);
    function_destroy(f);
}

constexpr size_t X = entrada_x, Y = entrada_y;

// The C library's pow, called at run time: g++ could otherwise compute
// pow(x, 2.0) as x*x and pow(x, 1.0) as x, which differ from it.
double (*volatile c_pow)(double, double) = ::pow;

INSTANTIATE_TEST_SUITE_P(
    Operators, Derivatives,
    testing::Values(
        CasoDerivada{"x+y", X, [](double, double) { return 1.0; }, 0},
        CasoDerivada{"x-y", Y, [](double, double) { return -1.0; }, 0},
        CasoDerivada{"x*y", X, [](double, double y) { return y; }, 0},
        CasoDerivada{"x*x*x", X, [](double x, double) { return (x + x) * x + x * x; }, 0},
        CasoDerivada{"x/y", X, [](double, double y) { return 1 / y; }, 0},
        CasoDerivada{"x/y", Y, [](double x, double y) { return -(x / y / y); }, 0},
        CasoDerivada{"1/x", X, [](double x, double) { return -(1 / x / x); }, 0},
        CasoDerivada{"x^3", X, [](double x, double) { return 3 * c_pow(x, 2.0); }, 0},
        CasoDerivada{"x^y", X, [](double x, double y) { return y * c_pow(x, y - 1); }, 0},
        CasoDerivada{"x^y", Y, [](double x, double y) { return c_pow(x, y) * std::log(x); }, 0},
        CasoDerivada{"2^x", X, [](double x, double) { return c_pow(2.0, x) * std::log(2.0); }, 0},
        CasoDerivada{"pow(x,2.5)", X, [](double x, double) { return 2.5 * c_pow(x, 1.5); }, 0},
        // The textbook's b*a^(b-1): x^1 stays, as pow clears a NaN's sign.
        CasoDerivada{"x^2*y", X, [](double x, double y) { return 2 * c_pow(x, 1.0) * y; }, 0},
        CasoDerivada{"-x*y", X, [](double, double y) { return -y; }, 0},
        CasoDerivada{"-(x-1)^2", X, [](double x, double) { return -(2 * c_pow(x - 1, 1.0)); }, 0},
        CasoDerivada{"2*-x^2", X, [](double x, double) { return 2 * -(2 * c_pow(x, 1.0)); }, 0},
        CasoDerivada{"+x*k", X, [](double, double) { return 2.5; }, 0},
        CasoDerivada{"x^0+1^x", X, [](double, double) { return 0.0; }, 0}));

INSTANTIATE_TEST_SUITE_P(
    Functions, Derivatives,
    testing::Values(
        CasoDerivada{"sqrt(x*y)", X, [](double x, double y) { return y / (2 * std::sqrt(x * y)); },
                     0},
        CasoDerivada{"abs(x-1)", X, [](double x, double) { return b(x - 1 > 0) - b(x - 1 < 0); },
                     0},
        CasoDerivada{"log10(x)", X, [](double x, double) { return 1 / (x * std::log(10.0)); }, 0},
        CasoDerivada{"log(x*x+1)", X, [](double x, double) { return (x + x) / (x * x + 1); }, 0},
        CasoDerivada{"exp(x*y)", X, [](double x, double y) { return std::exp(x * y) * y; }, 0},
        CasoDerivada{"sinh(x)", X, [](double x, double) { return std::cosh(x); }, 0},
        CasoDerivada{"cosh(x)", X, [](double x, double) { return std::sinh(x); }, 0},
        CasoDerivada{"tanh(2*x)", X,
                     [](double x, double) { return 2 / c_pow(std::cosh(2 * x), 2.0); }, 0},
        CasoDerivada{"sin(x)", X, [](double x, double) { return std::cos(x); }, 0},
        CasoDerivada{"cos(x)", X, [](double x, double) { return -std::sin(x); }, 0},
        CasoDerivada{"tan(x)", X, [](double x, double) { return 1 + std::tan(x) * std::tan(x); },
                     0},
        CasoDerivada{"asin(x/8)", X,
                     [](double x, double) { return 0.125 / std::sqrt((1 - x / 8) * (1 + x / 8)); },
                     0},
        CasoDerivada{
            "acos(x/8)", X,
            [](double x, double) { return -(0.125 / std::sqrt((1 - x / 8) * (1 + x / 8))); }, 0},
        CasoDerivada{"atan(x)", X, [](double x, double) { return 1 / (1 + x * x); }, 0},
        CasoDerivada{"asinh(x)", X, [](double x, double) { return 1 / std::hypot(x, 1.0); }, 0},
        CasoDerivada{"acosh(x*x+1)", X,
                     [](double x, double) {
                         const double u = x * x + 1;
                         return (x + x) / (std::sqrt(u - 1) * std::sqrt(u + 1));
                     },
                     0},
        CasoDerivada{"atanh(x/8)", X,
                     [](double x, double) { return 0.125 / ((1 - x / 8) * (1 + x / 8)); }, 0},
        CasoDerivada{"cbrt(x)", X,
                     [](double x, double) { return 1 / (3 * std::cbrt(x) * std::cbrt(x)); }, 0},
        CasoDerivada{"log2(x)", X, [](double x, double) { return 1 / (x * std::log(2.0)); }, 0},
        CasoDerivada{"exp2(x)", X, [](double x, double) { return std::exp2(x) * std::log(2.0); },
                     0},
        CasoDerivada{"log1p(x*x)", X, [](double x, double) { return (x + x) / (1 + x * x); }, 0},
        CasoDerivada{"expm1(x)", X, [](double x, double) { return std::exp(x); }, 0},
        CasoDerivada{"erf(x)", X,
                     [](double x, double) { return 2 / std::sqrt(M_PI) * std::exp(-(x * x)); }, 0},
        CasoDerivada{"erfc(x)", X,
                     [](double x, double) { return -(2 / std::sqrt(M_PI) * std::exp(-(x * x))); },
                     0},
        // The steps: 0 everywhere, so only the other factor's term is left.
        CasoDerivada{"floor(x)*x", X, [](double x, double) { return std::floor(x); }, 0},
        CasoDerivada{"ceil(x)+round(x)+trunc(x)+rint(x)+y", X, [](double, double) { return 0.0; },
                     0}));

INSTANTIATE_TEST_SUITE_P(
    TwoArguments, Derivatives,
    testing::Values(
        CasoDerivada{"atan2(y,x)", X,
                     [](double x, double y) { return -(y / std::hypot(y, x) / std::hypot(y, x)); },
                     0},
        CasoDerivada{"atan2(y,x)", Y,
                     [](double x, double y) { return x / std::hypot(y, x) / std::hypot(y, x); }, 0},
        CasoDerivada{"hypot(x,y)", X,
                     [](double x, double y) {
                         const double h = std::hypot(x, y);
                         return h != 0 ? x / h : 0.0;
                     },
                     0},
        // At x = 0 both operands are 0: the corner, whose derivative is 0.
        CasoDerivada{"hypot(x,y-y)", X,
                     [](double x, double y) {
                         const double h = std::hypot(x, y - y);
                         return h != 0 ? x / h : 0.0;
                     },
                     0},
        CasoDerivada{"fmod(x,y)", X, [](double, double) { return 1.0; }, 0},
        CasoDerivada{"fmod(x,y)", Y,
                     [](double x, double y) { return std::round((std::fmod(x, y) - x) / y); }, 0},
        CasoDerivada{"min(x,y)", X, [](double x, double y) { return b(!(y < x || x != x)); }, 0},
        // Where min and max have no derivative: that of the operand they
        // return, the first where both are equal, the other where one is NaN.
        CasoDerivada{"min(x,0.5)", X, [](double x, double) { return b(!(0.5 < x || x != x)); }, 0},
        CasoDerivada{"max(0.5,x)", X, [](double x, double) { return b(0.5 < x); }, 0},
        CasoDerivada{"abs(x)", X, [](double x, double) { return b(x > 0) - b(x < 0); }, 0},
        CasoDerivada{"max(x*x,y)", X,
                     [](double x, double y) { return x * x < y || x != x ? 0.0 : x + x; }, 0},
        CasoDerivada{"if(x<y, x*x, y)", X, [](double x, double y) { return x < y ? x + x : 0.0; },
                     0},
        CasoDerivada{"if(x<y, x*x, y)", Y, [](double x, double y) { return x < y ? 0.0 : 1.0; }, 0},
        CasoDerivada{"(x<y)+(x==y)+!x+(x&&y)+(x||y)", X, [](double, double) { return 0.0; }, 0},
        // A callback whose argument the variable does not reach is a constant.
        CasoDerivada{"g(1)*x", X, [](double, double) { return 1.5; }, 0},
        CasoDerivada{"g(y)*x+(g(x)>1)", X, [](double, double y) { return y + 0.5; }, 0}));

// The same derivatives in another textbook form: within the rounding of
// the one form or the other.
INSTANTIATE_TEST_SUITE_P(
    OtherForms, Derivatives,
    testing::Values(
        // 1 - tanh^2 rounds tanh^2, near 1, to within 2^-53: up to 2.3e-16
        // off, twice that once doubled; the library's form rounds three
        // times, relatively.
        CasoDerivada{"tanh(2*x)", X,
                     [](double x, double) { return 2 * (1 - std::tanh(2 * x) * std::tanh(2 * x)); },
                     4e-16, 5e-16},
        CasoDerivada{"asinh(x)", X, [](double x, double) { return 1 / std::sqrt(x * x + 1); },
                     4e-16},
        CasoDerivada{"x^y", Y,
                     [](double x, double y) { return std::exp(y * std::log(x)) * std::log(x); },
                     1e-14}));

// A handle of function_create derives with respect to x, entry 0, and its
// derivative takes x as function_calculate's argument.
TEST(Derivatives, OfFunctionCreateTakeX)
{
    struct {
        const char *texto;
        double (*c)(double x);
    } casos[] = {
        {"x^2+1", [](double x) { return 2 * c_pow(x, 1.0); }},
        {"sin(x)*2+cos(x)", [](double x) { return std::cos(x) * 2 - std::sin(x); }},
        {"2* -3*x", [](double) { return 2 * -3.0; }},
        {"sqrt(x)*SIN(x)",
         [](double x) {
             return 1 / (2 * std::sqrt(x)) * std::sin(x) + std::sqrt(x) * std::cos(x);
         }},
        {"(x+1)*(x-1)/(x*x+1)",
         [](double x) {
             const double f = (x + 1) * (x - 1) / (x * x + 1);
             return ((x - 1) + (x + 1)) / (x * x + 1) - f * (x + x) / (x * x + 1);
         }},
    };
    for (const auto &caso : casos) {
        function_handle f = function_create(caso.texto);
        function_handle d = function_derivative(f, 0);
        EXPECT_EQ(informes_de(d), "") << caso.texto;
        for (double x : xs) {
            const double many_x[] = {x};
            double muchos;
            function_calculate_many(many_x, &muchos, 1, d);
            EXPECT_PRED2(iguales, function_calculate(x, d), caso.c(x)) << caso.texto << " x=" << x;
            EXPECT_PRED2(iguales, muchos, caso.c(x)) << caso.texto << " x=" << x;
        }
        function_destroy(d);
        function_destroy(f);
    }
}

struct CasoInforme {
    const char *texto; // null: a null handle
    size_t entrada;
    std::string informes;
};

void PrintTo(const CasoInforme &c, std::ostream *os)
{
    *os << "'" << (c.texto ? c.texto : "(null)") << "' by entry " << c.entrada;
}

class DerivativeReports : public testing::TestWithParam<CasoInforme> {};

TEST_P(DerivativeReports, AreThoseOfTheTable)
{
    const CasoInforme &caso = GetParam();
    function_handle f = caso.texto != nullptr
                            ? function_create_names(caso.texto, tabla, std::size(tabla))
                            : nullptr;
    function_handle d = function_derivative(f, caso.entrada);
    EXPECT_EQ(informes_de(d), caso.informes);
    function_destroy(d);
    function_destroy(f);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DerivativeReports,
    testing::Values(
        // No derivative where the variable reaches them.
        CasoInforme{"tgamma(x)", X, "Not Differentiable@0"},
        CasoInforme{"x+lgamma(2*x)", X, "Not Differentiable@2"},
        CasoInforme{"lgamma(x)*tgamma(x+y)", Y, "Not Differentiable@10"},
        CasoInforme{"tgamma(x)+lgamma(x)", X, "Not Differentiable@0; Not Differentiable@10"},
        CasoInforme{"g(x)", X, "Not Differentiable@0"},
        CasoInforme{"x*(1+g(x*y))", Y, "Not Differentiable@5"},
        // Even times 0: the product is NaN where the callback is infinite.
        CasoInforme{"x*g(y)-g(x+y)*0", X, "Not Differentiable@7"},
        // Nor reports where the derivative needs none of them.
        CasoInforme{"tgamma(y)+x", X, ""}, CasoInforme{"if(tgamma(x)>1, x, 2)", X, ""},
        CasoInforme{"x+(g(x)<1)", X, ""}, CasoInforme{"floor(lgamma(x))", X, ""},
        // Entries that are no variable of the table.
        CasoInforme{"x", 1, "Not A Variable@-2"}, CasoInforme{"x", 3, "Not A Variable@-4"},
        CasoInforme{"x", 4, "Not A Variable@-5"}, CasoInforme{"x*y", 99, "Not A Variable@-100"},
        CasoInforme{"x", size_t{INT_MAX} - 1, "Not A Variable@" + std::to_string(-INT_MAX)},
        CasoInforme{"x", size_t{INT_MAX}, "Not A Variable@" + std::to_string(INT_MIN)},
        CasoInforme{"x", SIZE_MAX, "Not A Variable@" + std::to_string(INT_MIN)},
        // A variable the formula does not name: 0.
        CasoInforme{"x", Y, ""},
        // Rejected formulas.
        CasoInforme{"x+", X, "Rejected Formula@0"}, CasoInforme{"q", X, "Rejected Formula@0"},
        CasoInforme{nullptr, X, "Rejected Formula@0"}));

TEST(Derivatives, OfARejectedFunctionCreateHandleAreRejected)
{
    for (const char *texto : {"", "x+", "sinx", "2x", "*3", "sin()"}) {
        function_handle f = function_create(texto);
        function_handle d = function_derivative(f, 0);
        EXPECT_EQ(informes_de(d), "Rejected Formula@0") << texto;
        function_destroy(d);
        function_destroy(f);
    }
    function_handle f = function_create("x*x");
    function_handle d = function_derivative(f, 1);
    EXPECT_EQ(informes_de(d), "Not A Variable@-2");
    function_destroy(d);
    function_destroy(f);
}

TEST(DerivativesDeathTest, ARejectedDerivativeEndsTheProcessWhenEvaluated)
{
    function_handle f = compila("tgamma(x)");
    function_handle d = function_derivative(f, X);
    const double v[] = {1.0, 2.0};
    EXPECT_EXIT(function_calculate_values(v, d), testing::ExitedWithCode(255), "");
    function_destroy(d);
    function_destroy(f);
}

// A table whose names hide every spelling of cos: the derivative of sin
// needs cos, which its text could not name.
TEST(Derivatives, ReportAFunctionTheTableHides)
{
    const function_name oculta[] = {
        {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
        {"Cos", FUNCTION_CONSTANT, 1.0, 0, nullptr, nullptr},
        {"cos", FUNCTION_CONSTANT, 2.0, 0, nullptr, nullptr},
        {"COS", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    };
    function_handle f = function_create_names("sin(x)+x", oculta, std::size(oculta));
    ASSERT_EQ(informes_de(f), "");
    function_handle d = function_derivative(f, 0);
    EXPECT_EQ(informes_de(d), "Hidden Function@-3");
    function_destroy(d);
    // sin's own spellings are hidden too, but for one: its derivative names
    // that one.
    const function_name sin_oculto[] = {
        {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
        {"sin", FUNCTION_CONSTANT, 1.0, 0, nullptr, nullptr},
        {"Sin", FUNCTION_CONSTANT, 2.0, 0, nullptr, nullptr},
    };
    function_destroy(f);
    f = function_create_names("cos(x)", sin_oculto, std::size(sin_oculto));
    d = function_derivative(f, 0);
    EXPECT_EQ(informes_de(d), "");
    char texto[32];
    function_text(d, texto, sizeof texto);
    EXPECT_STREQ(texto, "-SIN(x)");
    const double v[] = {0.5};
    EXPECT_EQ(function_calculate_values(v, d), -std::sin(0.5));
    function_destroy(d);
    function_destroy(f);
}

// A callback whose arguments the variable does not reach is a constant: the
// derivative calls it where it is a factor, and not where its term is 0.
TEST(Derivatives, CallConstantCallbacks)
{
    struct {
        const char *texto;
        double valor; // at x = 3, y = 2
        int llamadas;
    } casos[] = {{"g(y)*x", 2.5, 1}, {"g(1)+x*x", 6.0, 0}, {"x*g(y)-g(y)", 2.5, 1}};
    for (const auto &caso : casos) {
        function_handle f = compila(caso.texto);
        function_handle d = function_derivative(f, X);
        EXPECT_EQ(informes_de(d), "") << caso.texto;
        const double v[] = {3.0, 2.0};
        llamadas = 0;
        EXPECT_EQ(function_calculate_values(v, d), caso.valor) << caso.texto;
        EXPECT_EQ(llamadas, caso.llamadas) << caso.texto;
        function_destroy(d);
        function_destroy(f);
    }
}

// Derivatives of derivatives: the third of sin, the second of a power, and
// the mixed partials of a formula in x and y, each order against the other
// and against the derivative written here.
TEST(Derivatives, HigherAndMixed)
{
    function_handle f = compila("sin(x)");
    function_handle d1 = function_derivative(f, X);
    function_handle d2 = function_derivative(d1, X);
    function_handle d3 = function_derivative(d2, X);
    function_handle p = compila("x^4");
    function_handle p1 = function_derivative(p, X), p2 = function_derivative(p1, X);
    for (double x : xs) {
        const double v[] = {x, 0.0};
        EXPECT_PRED2(iguales, function_calculate_values(v, d3), -std::cos(x)) << x;
        EXPECT_PRED2(iguales, function_calculate_values(v, d2), -std::sin(x)) << x;
        EXPECT_PRED2(iguales, function_calculate_values(v, p2), 4 * (3 * c_pow(x, 2.0))) << x;
    }
    function_handle g = compila("x^2*y^3+sin(x*y)");
    function_handle gx = function_derivative(g, X), gxy = function_derivative(gx, Y);
    function_handle gy = function_derivative(g, Y), gyx = function_derivative(gy, X);
    EXPECT_EQ(informes_de(gxy), "");
    for (double x : xs)
        for (double y : ys) {
            if (!std::isfinite(x))
                continue;
            const double v[] = {x, y};
            const double a = function_calculate_values(v, gxy),
                         c = function_calculate_values(v, gyx);
            const double escrita = 6 * x * y * y + std::cos(x * y) - x * y * std::sin(x * y);
            // Sums of a few terms of up to 6|x|y^2, each rounded once or twice.
            const double tolerancia = 1e-14 * (1 + 6 * std::fabs(x) * y * y);
            EXPECT_NEAR(a, escrita, tolerancia) << x << ", " << y;
            EXPECT_NEAR(c, escrita, tolerancia) << x << ", " << y;
        }
    for (function_handle h : {f, d1, d2, d3, p, p1, p2, g, gx, gxy, gy, gyx})
        function_destroy(h);
}

// Threads derive, write and evaluate one handle at once, each its own
// derivative: the rules are read once, by whichever thread comes first.
TEST(Derivatives, OfOneHandleByManyThreads)
{
    function_handle f = compila("x*sin(y)+atan2(y, x)");
    std::vector<std::string> textos(8);
    std::vector<double> valores(8);
    std::vector<std::thread> hilos;
    for (size_t t = 0; t < textos.size(); t++)
        hilos.emplace_back([&, t] {
            function_handle d = function_derivative(f, t % 2 ? Y : X);
            char texto[128];
            function_text(d, texto, sizeof texto);
            textos[t] = texto;
            const double v[] = {0.5, 2.0};
            valores[t] = function_calculate_values(v, d);
            function_destroy(d);
        });
    for (std::thread &h : hilos)
        h.join();
    for (size_t t = 2; t < textos.size(); t++) {
        EXPECT_EQ(textos[t], textos[t % 2]);
        EXPECT_PRED2(iguales, valores[t], valores[t % 2]);
    }
    EXPECT_EQ(textos[0], "sin(y)+-(y/hypot(y,x)/hypot(y,x))");
    function_destroy(f);
}

// A derivative names the entries its own formula names: function_uses
// tells them, and its text writes them.
TEST(Derivatives, UseTheEntriesTheyName)
{
    function_handle f = compila("x*y+k*g(1)");
    function_handle dx = function_derivative(f, X), dy = function_derivative(f, Y);
    // y*1 is y: d/dx names y alone; x*1 is x: d/dy names x alone.
    const std::vector<int> usa_dx = {function_uses(dx, 0), function_uses(dx, 1),
                                     function_uses(dx, 2), function_uses(dx, 3)};
    const std::vector<int> usa_dy = {function_uses(dy, 0), function_uses(dy, 1),
                                     function_uses(dy, 2), function_uses(dy, 3)};
    EXPECT_EQ(usa_dx, (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(usa_dy, (std::vector<int>{1, 0, 0, 0}));
    function_handle c = function_derivative(f, 5); // rejected: names nothing
    EXPECT_EQ(function_uses(c, 0) + function_uses(c, 2), 0);
    for (function_handle h : {c, dy, dx, f})
        function_destroy(h);
}

int nodos_de(function_handle h)
{
    return funcion_interno::formula_de(static_cast<const funcion_interno::s_arbol *>(h))->usados;
}

// A product of 50 factors and a composition of 50 functions: their
// derivatives share the formula's subexpressions and their own, so they
// take a few nodes per factor, where a tree would take some per pair of
// factors.
TEST(Derivatives, OfLongChainsStaySmall)
{
    std::string producto = "(x+1)", composicion = "x";
    for (int k = 2; k <= 50; k++) {
        producto += "*(x+" + std::to_string(k) + ")";
        composicion = (k % 2 ? "sin(" : "cos(") + composicion + ")";
    }
    for (const std::string &texto : {producto, composicion}) {
        function_handle f = compila(texto.c_str());
        function_handle d = function_derivative(f, X);
        function_handle d2 = function_derivative(d, X);
        EXPECT_EQ(informes_de(d2), "");
        // Each derivative adds at most 6 nodes a factor (the product's 2 to
        // 3, the composition's 2 to 5): as a tree, the second alone would
        // add some 1250 for the pairs of factors.
        EXPECT_LE(nodos_de(d), nodos_de(f) + 6 * 50) << texto;
        EXPECT_LE(nodos_de(d2), nodos_de(d) + 6 * 50) << texto;
        function_destroy(d2);
        function_destroy(d);
        function_destroy(f);
    }
    // The product's derivative, as the sum over each factor left out.
    function_handle f = compila(producto.c_str());
    function_handle d = function_derivative(f, X);
    for (double x : {-0.5, 0.25, 1.0}) {
        double suma = 0;
        for (int i = 1; i <= 50; i++) {
            double p = 1;
            for (int j = 1; j <= 50; j++)
                p *= j == i ? 1 : x + j;
            suma += p;
        }
        const double v[] = {x, 0.0};
        EXPECT_NEAR(function_calculate_values(v, d), suma, 1e-13 * suma) << x;
    }
    function_destroy(d);
    function_destroy(f);
}

// The second derivative of ((x^2)^2)^2... of 511 powers: linear in size as
// the first, where counted at every use its nodes would be some 44 million;
// at 1 every power is 1, so that the derivatives are 2^511 exactly and
// 2^511 (2^511 - 1), to the rounding of 511 sums.
TEST(Derivatives, OfAChainOfPowersStayLinear)
{
    std::string texto = "x";
    for (int k = 0; k < 511; k++)
        texto += "^2";
    function_handle f = compila(texto.c_str());
    function_handle d = function_derivative(f, X);
    function_handle d2 = function_derivative(d, X);
    EXPECT_EQ(informes_de(d2), "");
    EXPECT_LE(nodos_de(d), nodos_de(f) + 6 * 511);
    EXPECT_LE(nodos_de(d2), nodos_de(d) + 6 * 511);
    const double v[] = {1.0, 0.0};
    EXPECT_EQ(function_calculate_values(v, d), std::ldexp(1.0, 511));
    const double segunda = std::ldexp(1.0, 511) * (std::ldexp(1.0, 511) - 1);
    EXPECT_NEAR(function_calculate_values(v, d2), segunda, 1e-13 * segunda);
    function_destroy(d2);
    function_destroy(d);
    function_destroy(f);
}

} // namespace
