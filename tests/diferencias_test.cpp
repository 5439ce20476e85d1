// The derivatives of random formulas in x and y against central differences
// of the same formulas evaluated here in long double, at random points away
// from where a formula has no derivative.
#include "funcion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The operations of the random formulas. Those after con_saltos have
// points without a derivative: a corner, a step or a jump.
enum e_op {
    op_x,
    op_y,
    op_numero,
    op_suma,
    op_resta,
    op_producto,
    op_cociente, // a/(1+b^2)
    op_sin,
    op_cos,
    op_atan,
    op_tanh,
    op_exp_sin, // exp(sin(a))
    op_raiz,    // sqrt(1+a^2)
    op_log,     // log(1+a*a)
    op_erf,
    op_asinh,
    op_cbrt,     // cbrt(2+sin(a))
    op_cubo,     // a^3
    op_potencia, // pow(1+a^2, b/4)
    op_atan2,    // atan2(a, 1+b^2)
    op_con_saltos,
    op_abs = op_con_saltos,
    op_escalon, // floor(a)+a
    op_min,
    op_max,
    op_si,    // if(a<b, a*b, a+b)
    op_fmod,  // fmod(a, 1.5+b^2)
    op_hypot, // its corner, (0, 0), is never met
    cuantas_op,
};

using real = long double;

struct s_nodo {
    e_op op;
    real c = 0;
    std::unique_ptr<s_nodo> a, b;
};

bool es_binaria(e_op op)
{
    return (op >= op_suma && op <= op_cociente) || op == op_potencia || op == op_atan2 ||
           op == op_min || op == op_max || op == op_si || op == op_fmod || op == op_hypot;
}

// Of depth at most profundidad; a recursion bounded by it, in the test only.
std::unique_ptr<s_nodo> genera(std::mt19937_64 &azar, int profundidad)
{
    auto n = std::make_unique<s_nodo>();
    std::uniform_int_distribution<int> hoja(op_x, op_numero), cualquiera(op_suma, cuantas_op - 1);
    n->op = static_cast<e_op>(profundidad == 0 || azar() % 4 == 0 ? hoja(azar) : cualquiera(azar));
    if (n->op == op_numero) // as its text reads back
        n->c = std::stod(std::to_string(std::uniform_real_distribution<double>(0.25, 2.0)(azar)));
    if (n->op >= op_suma)
        n->a = genera(azar, profundidad - 1);
    if (es_binaria(n->op))
        n->b = genera(azar, profundidad - 1);
    return n;
}

std::string texto_de(const s_nodo &n)
{
    const std::string a = n.a ? "(" + texto_de(*n.a) + ")" : "",
                      b = n.b ? "(" + texto_de(*n.b) + ")" : "";
    switch (n.op) {
    case op_x:
        return "x";
    case op_y:
        return "y";
    case op_numero:
        return std::to_string(static_cast<double>(n.c));
    case op_suma:
        return a + "+" + b;
    case op_resta:
        return a + "-" + b;
    case op_producto:
        return a + "*" + b;
    case op_cociente:
        return a + "/(1+" + b + "^2)";
    case op_sin:
        return "sin" + a;
    case op_cos:
        return "cos" + a;
    case op_atan:
        return "atan" + a;
    case op_tanh:
        return "tanh" + a;
    case op_exp_sin:
        return "exp(sin" + a + ")";
    case op_raiz:
        return "sqrt(1+" + a + "^2)";
    case op_log:
        return "log(1+" + a + "*" + a + ")";
    case op_erf:
        return "erf" + a;
    case op_asinh:
        return "asinh" + a;
    case op_cbrt:
        return "cbrt(2+sin" + a + ")";
    case op_cubo:
        return a + "^3";
    case op_potencia:
        return "pow(1+" + a + "^2," + b + "/4)";
    case op_atan2:
        return "atan2(" + a + ",1+" + b + "^2)";
    case op_abs:
        return "abs" + a;
    case op_escalon:
        return "floor" + a + "+" + a;
    case op_min:
        return "min(" + a + "," + b + ")";
    case op_max:
        return "max(" + a + "," + b + ")";
    case op_si:
        return "if(" + a + "<" + b + "," + a + "*" + b + "," + a + "+" + b + ")";
    case op_fmod:
        return "fmod(" + a + ",1.5+" + b + "^2)";
    default:
        return "hypot(" + a + "," + b + ")";
    }
}

// The value at (x, y) in long double; each choice of a side of a point
// without a derivative goes to lados, so that two points whose lados differ
// lie on two sides of one.
real valor(const s_nodo &n, real x, real y, std::string &lados)
{
    const real a = n.a ? valor(*n.a, x, y, lados) : 0, b = n.b ? valor(*n.b, x, y, lados) : 0;
    const auto lado = [&](bool v) { lados += v ? '1' : '0'; };
    switch (n.op) {
    case op_x:
        return x;
    case op_y:
        return y;
    case op_numero:
        return n.c;
    case op_suma:
        return a + b;
    case op_resta:
        return a - b;
    case op_producto:
        return a * b;
    case op_cociente:
        return a / (1 + b * b);
    case op_sin:
        return std::sin(a);
    case op_cos:
        return std::cos(a);
    case op_atan:
        return std::atan(a);
    case op_tanh:
        return std::tanh(a);
    case op_exp_sin:
        return std::exp(std::sin(a));
    case op_raiz:
        return std::sqrt(1 + a * a);
    case op_log:
        return std::log(1 + a * a);
    case op_erf:
        return std::erf(a);
    case op_asinh:
        return std::asinh(a);
    case op_cbrt:
        return std::cbrt(2 + std::sin(a));
    case op_cubo:
        return a * a * a;
    case op_potencia:
        return std::pow(1 + a * a, b / 4);
    case op_atan2:
        return std::atan2(a, 1 + b * b);
    case op_abs:
        lado(a > 0);
        return std::fabs(a);
    case op_escalon:
        lados += std::to_string(static_cast<long long>(std::floor(a)));
        return std::floor(a) + a;
    case op_min:
        lado(a < b);
        return std::fmin(a, b);
    case op_max:
        lado(a < b);
        return std::fmax(a, b);
    case op_si:
        lado(a < b);
        return a < b ? a * b : a + b;
    case op_fmod:
        lados += std::to_string(static_cast<long long>(std::trunc(a / (1.5L + b * b))));
        return std::fmod(a, 1.5L + b * b);
    default:
        return std::hypot(a, b);
    }
}

// The central difference (f(p+h) - f(p-h)) / 2h in the variable k, 0 for x;
// NaN where the three points f is evaluated at do not lie on one side of
// every point without a derivative.
real diferencia(const s_nodo &n, real x, real y, int k)
{
    const real h = 1e-6L;
    std::string antes, centro, despues;
    const real menos = k == 0 ? valor(n, x - h, y, antes) : valor(n, x, y - h, antes);
    const real mas = k == 0 ? valor(n, x + h, y, despues) : valor(n, x, y + h, despues);
    valor(n, x, y, centro);
    if (antes != centro || despues != centro)
        return NAN;
    return (mas - menos) / (2 * h);
}

// The central difference's error is h^2 |f'''| / 6 from its truncation
// (1.7e-13 |f'''| for h = 1e-6) and about 1e-19 |f| / h from the long
// double evaluation (1e-13 |f|); the derivative's own rounding, some
// units in the last place of its terms, is 1e-15 of their size. The random
// formulas keep f and its derivatives within 1e3 or so, and the worst error
// measured is 3.2e-10: 1e-8 of the derivative's size, plus as much in
// absolute terms, leaves a thirtyfold margin.
constexpr double tolerancia = 1e-8;

TEST(CentralDifferences, AgreeWithTheDerivativesOfRandomFormulas)
{
    const function_name tabla[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
                                   {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};
    std::mt19937_64 azar(20261221);
    // One coordinate in four a multiple of 1/2, where abs, floor and the
    // comparisons of x and y with numbers or each other have their steps.
    std::uniform_real_distribution<double> uniforme(-2.0, 2.0);
    const auto punto = [&](std::mt19937_64 &a) {
        return a() % 4 == 0 ? static_cast<double>(a() % 9) / 2 - 2 : uniforme(a);
    };
    int comparadas = 0, omitidas = 0;
    double peor = 0;
    for (int i = 0; i < 1500; i++) {
        const std::unique_ptr<s_nodo> n = genera(azar, 4);
        const std::string texto = texto_de(*n);
        if (texto.size() > FUNCTION_MAX_TEXT)
            continue;
        function_handle f = function_create_names(texto.c_str(), tabla, 2);
        function_handle d[] = {function_derivative(f, 0), function_derivative(f, 1)};
        for (int p = 0; p < 6; p++) {
            const double v[] = {punto(azar), punto(azar)};
            for (int k = 0; k < 2; k++) {
                const real c = diferencia(*n, v[0], v[1], k);
                if (std::isnan(c)) {
                    omitidas++;
                    continue;
                }
                const double e = function_calculate_values(v, d[k]);
                const double error = std::fabs(static_cast<double>(e - c)) / (1 + std::fabs(c));
                peor = std::max(peor, error);
                comparadas++;
                EXPECT_LE(error, tolerancia) << texto << " by "
                                             << "xy"[k] << " at (" << v[0] << ", " << v[1]
                                             << "): " << e << " against " << static_cast<double>(c);
            }
        }
        for (function_handle h : {f, d[0], d[1]})
            function_destroy(h);
    }
    // Some points lie at steps and corners, and are left out; most do not.
    EXPECT_GT(omitidas, 0);
    EXPECT_GT(comparadas, 10 * omitidas);
    std::cout << comparadas << " derivatives compared, " << omitidas
              << " points by a step or a corner left out; the worst relative error " << peor
              << "\n";
}

} // namespace
