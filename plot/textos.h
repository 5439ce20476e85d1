// The texts around the plot, in the terminal and in pictures alike.
#ifndef FXPLOT_TEXTOS_H
#define FXPLOT_TEXTOS_H

#include <string>
#include <vector>

// A title or label is empty when not given.
struct Textos {
    std::vector<std::string> formulas;
    std::string titulo;
    std::string etiqueta_x;
    std::string etiqueta_y;
};

// Whether the formulas are named in a legend: several always, one unless a
// title stands in its place.
inline bool con_leyenda(const Textos &t) { return t.formulas.size() > 1 || t.titulo.empty(); }

#endif
