// Numbers written as labels of a picture.
#ifndef FXPLOT_NUMERO_H
#define FXPLOT_NUMERO_H

#include <string>

// At most this many characters, so that the terminal's margin fits any label.
constexpr int largo_de_etiqueta = 8;

// v with three significant digits, or fewer when that is too long.
std::string etiqueta(double v);

// v, a multiple of paso, with the digits that tell it from its neighbours.
std::string etiqueta_de_marca(double v, double paso);

#endif
