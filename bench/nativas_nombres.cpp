// Compiled at -O2, as nativas.cpp, in the order of each formula's tree so
// that the values are those funcion must give bit for bit.
#include "nativas_nombres.h"

#include <cmath>

namespace {

// a*sin(b*x)+c with a, b and c constants.
double onda(const double *v) { return constante_a * std::sin(constante_b * v[0]) + constante_c; }

// a*sin(b*x)+c with x, a, b and c variables.
double onda_variables(const double *v) { return v[1] * std::sin(v[2] * v[0]) + v[3]; }

// x*y+y*z+z*x
double productos(const double *v) { return v[0] * v[1] + v[1] * v[2] + v[2] * v[0]; }

// sqrt(x*x+y*y+z*z)
double norma(const double *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// 2*pi*x*y
double dos_pi(const double *v) { return 2 * M_PI * v[0] * v[1]; }

// (x-u)*(y-z)/sqrt((x-u)*(x-u)+(y-z)*(y-z)+w*w)+log(1+x*x+y*y)*cos(u*z-w)+exp(-w*w/2)
// in the variables x, y, z, u, w.
double cinco(const double *v)
{
    const double x = v[0], y = v[1], z = v[2], u = v[3], w = v[4];
    return (x - u) * (y - z) / std::sqrt((x - u) * (x - u) + (y - z) * (y - z) + w * w) +
           std::log(1 + x * x + y * y) * std::cos(u * z - w) + std::exp(-w * w / 2);
}

} // namespace

const s_nativa_nombres nativa_onda = onda;
const s_nativa_nombres nativa_onda_variables = onda_variables;
const s_nativa_nombres nativa_productos = productos;
const s_nativa_nombres nativa_norma = norma;
const s_nativa_nombres nativa_dos_pi = dos_pi;
const s_nativa_nombres nativa_cinco = cinco;
