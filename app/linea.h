// Reading the formula line of the fxcalc and fxplot programs.
#ifndef LINEA_H
#define LINEA_H

#include <cstddef>
#include <cstdio>
#include <string>

// Reads the first line of entrada into linea, which has room for tamano
// bytes, terminator included; the line's "\n", or "\r\n", is dropped. At end
// of input the line ends as it stands. Returns false, reading no further,
// once the line holds more than tamano - 1 characters.
bool lee_linea(std::FILE *entrada, char *linea, std::size_t tamano);

// The first line of entrada, of any length, by the same rules.
std::string lee_linea_entera(std::FILE *entrada);

#endif
