// Writing curves as a standalone SVG picture: a frame with tick labels, the
// axes, the formula as the title or a legend of the formulas, and each
// curve as one path broken wherever the curve is.
#ifndef FXPLOT_SVG_H
#define FXPLOT_SVG_H

#include "muestreo.h"
#include "rango.h"

#include <string>
#include <vector>

// A character cell of the picture's size, in pixels.
constexpr int pixeles_por_celda_ancho = 8;
constexpr int pixeles_por_celda_alto = 16;

// The plotting area of a picture of ancho x alto cells, in pixels: its
// height exactly, its width as it is before the labels are known, which
// the curves are sampled at and stretched from to the final width.
struct Pixeles {
    int columnas;
    int filas;
};
Pixeles area_svg(int ancho, int alto);

// The size of the text, in pixels: 11 at the default 640x384 pixels, in
// proportion to the picture's smaller side (relative to those) beyond.
double tamano_de_letra(int ancho_px, int alto_px);

// The width of a text in DejaVu Sans of that size, from the advance
// widths of its characters; a little over for characters it does not list.
double ancho_de_texto(const std::string &s, double letra);

// The picture. The pieces of every curve must come from a sampling with
// area_svg(ancho, alto).columnas columns.
std::string dibuja_svg(const std::vector<std::vector<Tramo>> &curvas, const Ventana &v, int ancho,
                       int alto, const std::vector<std::string> &formulas);

#endif
