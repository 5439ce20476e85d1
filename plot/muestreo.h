// Sampling a formula over the x range, and the curve's envelope in each
// column of the picture.
#ifndef FXPLOT_MUESTREO_H
#define FXPLOT_MUESTREO_H

#include "funcion.h"
#include "rango.h"

#include <cstddef>
#include <vector>

// Samples taken inside each column of dots or pixels: enough that a curve
// oscillating faster than a column still shows its whole height.
constexpr int muestras_por_columna = 64;

struct Muestreo {
    double desde;
    double hasta;
    int columnas;
    std::vector<double> y; // f at columnas * muestras_por_columna + 1 evenly spaced x
};

// The x of sample i of n + 1 evenly spaced from desde to hasta, both ends
// exact.
double x_de(double desde, double hasta, std::size_t i, std::size_t n);

// The x of every sample of a picture with so many columns.
std::vector<double> valores_x(double desde, double hasta, int columnas);

// Evaluates f, whose check reported nothing, at valores_x in one call.
Muestreo muestrea(function_handle f, double desde, double hasta, int columnas);

// Where the curve has a pole: beside its greatest sample, and beside its
// least, f is asked on a grid of 65 points, narrowed four times around the
// most extreme. At a pole that value grows faster at every narrowing, or is
// infinite; at a peak, a jump, a steep rise or an end of the range its
// growth dies away. At most 520 extra evaluations.
Polos polos(function_handle f, const Muestreo &m);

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
// many as there are samples.
std::vector<Tramo> tramos(function_handle f, const Muestreo &m, double salto_visible);

#endif
