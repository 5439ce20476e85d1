// Compiled at -O2, the optimisation a program is usually built with, and the
// reference the evaluators are measured against.
#include "nativas.h"

#include "larga.h"

#include <cmath>

namespace {

// Term k of the long formula (larga.h), as code.
double termino(int k, double x)
{
    const double c = k;
    switch (k % 4) {
    case 0:
        return std::sin(x * c) / c;
    case 1:
        return std::sqrt(x + c) * c;
    case 2:
        return (x - c) / (x * x + c);
    default:
        return std::exp(-(x / c));
    }
}

double larga(double x)
{
    double r = termino(1, x);
    for (int k = 2; k <= terminos_largos; k++)
        r = k % 2 ? r + termino(k, x) : r - termino(k, x);
    return r;
}

double cuadrado(double x) { return std::pow(x, 2.0) + 1; }
double polinomio(double x) { return 2 * std::pow(x + 1, 2.0); }
double trigonometrica(double x) { return std::sin(x) * 2 + std::cos(x); }
double racional(double x) { return (x + 1) * (x - 1) / (x * x + 1); }
double raices(double x) { return std::sqrt(std::fabs(x - 2)) + std::log(x + 1); }
double campana(double x) { return std::exp(-(x * x / 2)); }

double mixta(double x)
{
    return std::sqrt(x * x + 1) / (1 + std::fabs(std::sin(x))) -
           std::exp(-(x / 4)) * std::cos(2 * x) + std::pow(std::log(x + 2), 2.0) -
           std::tanh(x - 1) * 3 + std::pow(x, 3.0) / 10 - 2;
}

// The loop a program written for one formula would run over a block: F is a
// template argument so that the compiler inlines it.
template <double (*F)(double)> void en_bloque(const double *nx, double *fx, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        fx[i] = F(nx[i]);
}

} // namespace

const s_nativa nativa_cuadrado{cuadrado, en_bloque<cuadrado>};
const s_nativa nativa_polinomio{polinomio, en_bloque<polinomio>};
const s_nativa nativa_trigonometrica{trigonometrica, en_bloque<trigonometrica>};
const s_nativa nativa_racional{racional, en_bloque<racional>};
const s_nativa nativa_raices{raices, en_bloque<raices>};
const s_nativa nativa_campana{campana, en_bloque<campana>};
const s_nativa nativa_mixta{mixta, en_bloque<mixta>};
const s_nativa nativa_larga{larga, en_bloque<larga>};

const std::vector<s_formula_medida> &formulas_medidas()
{
    static const std::vector<s_formula_medida> lista = {
        {"square", "x^2+1", nativa_cuadrado},
        {"poly", "2*(x+1)^2", nativa_polinomio},
        {"trig", "sin(x)*2+cos(x)", nativa_trigonometrica},
        {"rational", "(x+1)*(x-1)/(x*x+1)", nativa_racional},
        {"roots", "sqrt(abs(x-2))+log(x+1)", nativa_raices},
        {"gauss", "exp(-x*x/2)", nativa_campana},
        {"mixed80",
         "sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+log(x+2)^2-tanh(x-1)*3+x^3/10-2",
         nativa_mixta},
        {"long1000", formula_larga(), nativa_larga},
    };
    return lista;
}
