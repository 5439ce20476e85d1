// Compiled at -O2, as nativas.cpp: the references the derivatives that
// function_derivative makes are measured against. Each computes what it
// uses twice once, as a program would.
#include "derivadas_nativas.h"

#include "larga.h"
#include "nativas_nombres.h"

#include <cmath>

namespace {

// a*sin(b*x)+c, with a, b and c constants.
double onda(const double *v) { return constante_a * std::cos(constante_b * v[0]) * constante_b; }

// sqrt(x*x+y*y+z*z)
double norma(const double *v) { return v[0] / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// (x-u)*(y-z)/sqrt((x-u)*(x-u)+(y-z)*(y-z)+w*w)+log(1+x*x+y*y)*cos(u*z-w)+exp(-w*w/2)
double cinco(const double *v)
{
    const double x = v[0], y = v[1], z = v[2], u = v[3], w = v[4];
    const double s = (x - u) * (x - u) + (y - z) * (y - z) + w * w, r = std::sqrt(s);
    return (y - z) / r - (x - u) * (y - z) * (x - u) / (s * r) +
           2 * x / (1 + x * x + y * y) * std::cos(u * z - w);
}

// exp(-x*x/2)
double campana(const double *v) { return -v[0] * std::exp(-v[0] * v[0] / 2); }

// (x+1)*(x+2)*...: the product and its derivative, factor by factor.
double producto(const double *v)
{
    double p = 1, d = 0;
    for (int k = 1; k <= factores_producto; k++) {
        d = d * (v[0] + k) + p;
        p *= v[0] + k;
    }
    return d;
}

// The long formula of larga.h, term by term.
double termino(int k, double x)
{
    const double c = k;
    switch (k % 4) {
    case 0:
        return std::cos(x * c);
    case 1:
        return c / (2 * std::sqrt(x + c));
    case 2: {
        const double q = x * x + c;
        return (q - (x - c) * 2 * x) / (q * q);
    }
    default:
        return -std::exp(-x / c) / c;
    }
}

double larga(const double *v)
{
    double r = termino(1, v[0]);
    for (int k = 2; k <= terminos_largos; k++)
        r = k % 2 ? r + termino(k, v[0]) : r - termino(k, v[0]);
    return r;
}

} // namespace

const s_derivada_nativa derivada_onda = onda;
const s_derivada_nativa derivada_norma = norma;
const s_derivada_nativa derivada_cinco = cinco;
const s_derivada_nativa derivada_campana = campana;
const s_derivada_nativa derivada_producto = producto;
const s_derivada_nativa derivada_larga = larga;
