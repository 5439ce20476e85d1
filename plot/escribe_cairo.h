// Writing a picture (lamina.h) as PNG or PDF with cairo: the primitives the
// SVG writer renders, drawn the same way, the text in DejaVu Sans.
#ifndef FXPLOT_ESCRIBE_CAIRO_H
#define FXPLOT_ESCRIBE_CAIRO_H

#include "lamina.h"
#include "salida.h"

#include <string>

// Writes the picture to the file in that format, PNG at one pixel per
// pixel of the picture, PDF at one point per pixel; false, with errno set
// where the system said why, on failure.
bool escribe_cairo(const Lamina &l, Formato formato, const std::string &destino);

#endif
