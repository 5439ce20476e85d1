// Sampling a formula over the x range, and the curve's envelope in each
// column of the picture.
#ifndef FXPLOT_MUESTREO_H
#define FXPLOT_MUESTREO_H

#include "eje.h"
#include "funcion.h"
#include "rango.h"

#include <cstddef>
#include <vector>

// Samples taken inside each column of dots or pixels: enough that a curve
// oscillating faster than a column still shows its whole height.
constexpr int muestras_por_columna = 64;

// A formula, whose check reported nothing, seen in the picture's
// coordinates: evaluated at the x of a coordinate along the x axis, its
// value a coordinate along the y axis.
struct Curva {
    function_handle f;
    Eje x;
    Eje y;
};

// v[i] = the coordinate of f at the x of the coordinate u[i], for i below n;
// v may be u. With linear axes at their own scale, one call of
// function_calculate_many and nothing more.
void evalua(const Curva &c, const double *u, double *v, std::size_t n);

// Samples and everything else are in coordinates: along a log x axis,
// sampling is even in log x.
struct Muestreo {
    double desde;
    double hasta;
    int columnas;
    std::vector<double> y; // at columnas * muestras_por_columna + 1 evenly spaced coordinates
};

// The x of sample i of n + 1 evenly spaced from desde to hasta, both ends
// exact.
double x_de(double desde, double hasta, std::size_t i, std::size_t n);

// The x of every sample of a picture with so many columns.
std::vector<double> valores_x(double desde, double hasta, int columnas);

// Evaluates the curve at valores_x in one call.
Muestreo muestrea(const Curva &c, double desde, double hasta, int columnas);

// Where the curve has a pole: beside its greatest sample, and beside its
// least, f is asked on a grid of 65 points, narrowed four times around the
// most extreme. At a pole that value grows faster at every narrowing, or is
// infinite; at a peak, a jump, a steep rise or an end of the range its
// growth dies away. At most 520 extra evaluations.
Polos polos(const Curva &c, const Muestreo &m);

// A piece of curve inside one column: the samples desde..hasta joined one to
// the next, whose values start at primero, end at ultimo and lie within
// menor..mayor. Column c spans the samples c*muestras_por_columna to
// (c+1)*muestras_por_columna; the sample on a border belongs to both.
struct Tramo {
    int columna;
    std::size_t desde;
    std::size_t hasta;
    double primero;
    double ultimo;
    double menor;
    double mayor;
};

// The pieces of curve, column by column. Neighbouring samples are joined
// unless one of them is not finite, or the curve leaps between them by more
// than salto_visible (a pole or a jump) at any scale finer than the sampling.
// Telling a leap from a steep rise takes extra evaluations of f, at most as
// many as there are samples. A curve whose finite samples all lie within
// salto_visible of each other, a constant up to rounding, is drawn flat at
// the middle of its values, so that it takes one row of dots even where
// its value lies on the border of two.
std::vector<Tramo> tramos(const Curva &c, const Muestreo &m, double salto_visible);

#endif
