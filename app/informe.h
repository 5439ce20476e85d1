// The block that shows one error of a formula, as fxcalc and fxplot print it.
#ifndef INFORME_H
#define INFORME_H

#include <cstdio>

// "Error:" and the message, "f(x)=" and the formula, then a caret under
// character number posicion of the formula.
void escribe_informe(std::FILE *salida, const char *mensaje, const char *formula, int posicion);

#endif
