// The formulas and values the tests of generated code share (formulas_nativas.h).
#include "formulas_nativas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

// Each call into the log, where there is one.
void anota(int cual, const double *a, int aridad)
{
    if (bitacora_nativa == nullptr)
        return;
    s_llamada_hecha l{cual, {}};
    std::copy(a, a + aridad, l.argumentos.begin());
    bitacora_nativa->push_back(l);
}

double cuenta(const double *a, void *datos)
{
    llamadas_nativas += *static_cast<int *>(datos);
    anota(0, a, 2);
    return a[0] - 2.0 * a[1];
}

double tres(const double *a, void *)
{
    anota(1, a, 3);
    return a[0] * a[1] + a[2];
}

double ocho(const double *a, void *)
{
    anota(2, a, 8);
    double s = 0.0;
    for (int i = 0; i < 8; i++)
        s = s * 0.5 + a[i];
    return s;
}

double nada(const double *a, void *)
{
    anota(3, a, 0);
    return 0.25;
}

int uno = 1;

} // namespace

long llamadas_nativas = 0;
std::vector<s_llamada_hecha> *bitacora_nativa = nullptr;

const function_name tabla_nativa[8] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"k", FUNCTION_CONSTANT, 2.5, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"z", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"f", FUNCTION_CALLBACK, 0.0, 2, cuenta, &uno},
    {"t", FUNCTION_CALLBACK, 0.0, 3, tres, nullptr},
    {"o", FUNCTION_CALLBACK, 0.0, 8, ocho, nullptr},
    {"n", FUNCTION_CALLBACK, 0.0, 0, nada, nullptr},
};

// Uniform values, values near 1 and 2 whose squares fall near rounding
// midpoints, magnitudes across the whole range, random bit patterns, and
// the special values.
std::vector<double> muestras_nativas()
{
    std::mt19937_64 azar(20261215);
    std::vector<double> xs;
    std::uniform_real_distribution<double> uniforme(-6.0, 6.0);
    std::uniform_int_distribution<int> k(0, 1 << 26), exponente(-1000, 1000);
    for (int i = 0; i < 1500; i++) {
        xs.push_back(uniforme(azar));
        xs.push_back(0.5 + i / 1000.0);
        xs.push_back(1.0 + k(azar) * 0x1p-27);
        xs.push_back(std::ldexp(1.0 + uniforme(azar) / 8, exponente(azar)));
        xs.push_back(std::bit_cast<double>(azar()));
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    xs.insert(xs.end(), {0.0, -0.0, 1.0, -1.0, 2.0, 1e308, -1e-308, 5e-324, -5e-324, 0x1p-480,
                         0x1p500, -0x1p512, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::max()});
    return xs;
}

// The formulas of the value, identity and bulk tests, and shapes that reach
// every path of the generator: operands of every kind on either side, calls
// while other values wait, more waiting values than registers, and more
// squares than the code keeps out of line.
std::vector<std::string> formulas_nativas()
{
    std::vector<std::string> f = {
        // calculate_test.cpp
        "x^2+1", "-x^2", "+x", "2^3^2", "8/4/2", "1-2-x", "1-2*x", "(2+3)*4", "2*(x+1)^2", "2*(-3)",
        "abs(x-2)", "sqrt(x)*2", "x*(x", "x)", "((x))", "10^(-x)", "2* -3", "x^0.5", "log10(x)",
        "5", "-2.5", "1/x", "-1/x", "sqrt(x)", "log(x)", "exp(x)", "senh(x)", "cosh(x)", "tanh(x)",
        "sen(x)", "cos(x)", "tan(x)", "x*x", "x+100", "x+1",
        // identity_test.cpp
        "(x+1)*(x-1)/(x*x+1)", "-x^3+x", "+x/3-2", "2^3^x", "x^x^0.5", "1/(x-x)", "sinh(x)",
        "sin(x)", "exp(-x*x/2)", "(x*3)^2-x^(1+1)", "(x^2)^2/abs(x)^2", "sin(2)*x+log(3)^2-2^2^x",
        "sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+log(x+2)^2-tanh(x-1)*3+x^3/10-2",
        // many_test.cpp
        "x", "-x", "sqrt(abs(x-2))+log(x+1)", "x^x^0.5-2^x+x^(1+1)+(x^2)^2",
        "log10(x)*sinh(x)-cosh(x)/tanh(x)+tan(x)-exp(x)", "2^3^2-x/x*(x-x)",
        // Every operation with x, a number or a node on each side.
        "x/2", "x/0.25", "x/(0-8)", "x/1", "(x+1)/(2^(0-1020))", "x/(2^(0-1022))", "x/(2^1000)",
        "x/(2^1023)", "(x*x)/(2^(0-1060))", "x-3", "3-x", "x-x", "x/3", "3/x", "x/x", "(x+1)-(x*2)",
        "(x+1)/(x*2)", "x^3", "3^x", "x^x", "(x+1)^(x-1)", "(x+1)^3", "3^(x+1)", "x^(x+1)",
        "(x+1)^x", "-(x+1)", "abs(x)", "sqrt(x+1)", "log(x*x)", "(x-1)^2",
        "(sin(x)+x^2)*(x^2-cos(x))", "x*sin(x)+x^2*cos(x)-x^2/(1+x^2)",
        "exp(x)^2-(exp(x)^2+sin(x)^2)*(x^2+log(x)^2)",
        "(x+1)*((x+2)*((x+3)*((x+4)*((x+5)*((x+6)*((x+7)*((x+8)*((x+9)*((x+10)*((x+11)*((x+12)*"
        "((x+13)*((x+14)*(x^2+sin(x))))))))))))))",
        "sin(x)*(cos(x)*(tan(x)*(exp(x)*(log(x)*(sqrt(x)*(sinh(x)*(cosh(x)*(tanh(x)*(abs(x)*"
        "(log10(x)*(sin(x)*(cos(x)*(x^2-x^3)))))))))))))"};
    std::string muchos = "x^2";
    for (int i = 1; i < 40; i++)
        muchos += (i % 2 ? "-(x+" : "+(x-") + std::to_string(i) + ")^2";
    f.push_back(muchos);
    std::string hondo = "x";
    for (int i = 0; i < 100; i++)
        hondo = "sin(x)*(" + hondo + ")";
    f.push_back(hondo);
    std::string mas_hondo = "x^2";
    for (int i = 0; i < 100; i++)
        mas_hondo = "(x+1)*(" + mas_hondo + ")";
    f.push_back(mas_hondo);
    return f;
}

const std::vector<const char *> &formulas_con_nombres()
{
    static const std::vector<const char *> lista = {
        "x+y*z-k",
        "x^y",
        "y^2+z^2",
        "(x-y)^(z+1)",
        "-x*!y",
        "!(x<y)+!!z",
        "x<y",
        "x<=y",
        "x>y",
        "x>=y",
        "x==y",
        "x!=y",
        "(x+1)<(y*2)",
        "x<1",
        "2>=y",
        "x&&y",
        "x||y",
        "x&&(y+1)",
        "(x+1)||(y-1)",
        "x&&f(y,z)",
        "x||f(y,z)",
        "(x>0)&&(y>0)||(z>0)",
        "if(x<y, f(x,y), t(x,y,z))",
        "if(x, y, z)",
        "if(x>y, x*2, y^2)+if(z, 1, f(z,z))",
        "if(if(x<0, y, z), sin(x), cos(y))",
        "f(x,y)*f(y,x)-t(x,y,z)",
        "o(x,y,z,x+1,y+1,z+1,x*y,y*z)",
        "n()+n()*x",
        "f(n(), x)",
        "asin(x)+acos(y)+atan(z)",
        "asinh(x)+acosh(y)+atanh(z)",
        "cbrt(x)*log2(y)-exp2(z)",
        "log1p(x)+expm1(y)",
        "erf(x)-erfc(y)",
        "tgamma(x)+lgamma(y)",
        "floor(x)+ceil(y)+round(z)+trunc(x*y)",
        "atan2(y,x)+hypot(x,z)",
        "fmod(x,y)-pow(y,z)",
        "min(x,y)*max(y,z)",
        "min(x,-x)+max(-0,0*y)",
        "pi*x+e",
        "sqrt(abs(x))*-y",
        "x*(y*(z*(x*(y*(z*(x*(y*(z*(x*(y*(z*(x+f(y,z)))))))))))))",
        "if(x<y, if(y<z, t(x,y,z), f(x,z)), if(x<z, o(x,x,x,x,y,y,y,y), n()))",
        "x&&y&&z||x&&!y||f(x,y)&&(z>x)"};
    return lista;
}
