// Writing the curve as a standalone SVG picture: a frame with tick labels,
// the axes, the formula as the title, and the curve as one path broken
// wherever the curve is.
#ifndef FXPLOT_SVG_H
#define FXPLOT_SVG_H

#include "muestreo.h"
#include "rango.h"

#include <string>
#include <vector>

// A character cell of the picture's size, in pixels.
constexpr int pixeles_por_celda_ancho = 8;
constexpr int pixeles_por_celda_alto = 16;

// The plotting area of a picture of ancho x alto cells, in pixels.
struct Pixeles {
    int columnas;
    int filas;
};
Pixeles area_svg(int ancho, int alto);

// The picture. The pieces of curve must come from a sampling with
// area_svg(ancho, alto).columnas columns.
std::string dibuja_svg(const std::vector<Tramo> &tramos, const Ventana &v, int ancho, int alto,
                       const std::string &formula);

#endif
