// The layout of a picture: its plotting area, the ticks and labels of both
// axes, the title, the legend and the curves, as a list of drawing
// primitives (lamina.h) for the SVG and cairo writers.
#ifndef FXPLOT_GRAFICO_H
#define FXPLOT_GRAFICO_H

#include "lamina.h"
#include "muestreo.h"
#include "rango.h"
#include "textos.h"

#include <string>
#include <vector>

// A character cell of the picture's size, in pixels.
constexpr int pixeles_por_celda_ancho = 8;
constexpr int pixeles_por_celda_alto = 16;

// The plotting area of a picture of ancho x alto cells with these texts, in
// pixels: its height exactly, its width as it is before the labels are
// known, which the curves are sampled at and stretched from to the final
// width.
struct Pixeles {
    int columnas;
    int filas;
};
Pixeles area_grafico(int ancho, int alto, const Textos &t);

// What takes the height of a picture whose texts leave its plotting area
// lower than a cell (16 pixels), as "the title, the legend and the x axis's label";
// an empty text when there is room.
std::string sin_sitio_grafico(int ancho, int alto, const Textos &t);

// The size of the text, in pixels: 11 at the default 640x384 pixels, in
// proportion to the picture's smaller side (relative to those) beyond.
double tamano_de_letra(int ancho_px, int alto_px);

// The width of a text in DejaVu Sans of that size, from the advance
// widths of its characters; a little over for characters it does not list.
double ancho_de_texto(const std::string &s, double letra);

// The picture. The pieces of every curve must come from a sampling with
// area_grafico(ancho, alto, t).columnas columns.
Lamina lamina(const std::vector<std::vector<Tramo>> &curvas, const Ventana &v, int ancho, int alto,
              const Textos &t);

#endif
