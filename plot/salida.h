// Where the picture goes, and in which format: the terminal, or a file
// whose name's extension says the format.
#ifndef FXPLOT_SALIDA_H
#define FXPLOT_SALIDA_H

#include <optional>
#include <string>

enum class Formato { svg, png, pdf };

// The format of a file name: by its extension, .svg, .png or .pdf in either
// case; "-", standard output, takes SVG. Nothing for any other name.
std::optional<Formato> formato_de(const std::string &nombre);

// Writes s to the file, or to standard output for "-"; false, with errno
// set, on failure.
bool escribe_archivo(const std::string &s, const std::string &destino);

#endif
