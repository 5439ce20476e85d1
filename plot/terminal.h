// Drawing the curve with characters: Unicode braille cells of 2x4 dots, or
// ASCII cells of 1x2 dots.
#ifndef FXPLOT_TERMINAL_H
#define FXPLOT_TERMINAL_H

#include "muestreo.h"
#include "rango.h"

#include <string>
#include <vector>

// The plotting area of a picture of ancho x alto cells, in dots: the left
// margin holds the y labels and the last line the x labels.
struct Puntos {
    int columnas;
    int filas;
};
Puntos area_terminal(int ancho, int alto, bool ascii);

// The picture, alto lines of at most ancho cells each, every line ended by
// "\n" and without trailing blanks. The pieces of curve must come from a
// sampling with area_terminal(ancho, alto, ascii).columnas columns.
std::string dibuja_terminal(const std::vector<Tramo> &tramos, const Ventana &v, int ancho, int alto,
                            bool ascii);

#endif
