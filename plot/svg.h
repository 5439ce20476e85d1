// Writing a picture (lamina.h) as a standalone SVG document: each curve one
// path, clipped to the plotting area, and the text left to the viewer's
// DejaVu Sans.
#ifndef FXPLOT_SVG_H
#define FXPLOT_SVG_H

#include "lamina.h"

#include <string>

std::string escribe_svg(const Lamina &l);

#endif
