// The layout of the terminal picture: which lines its texts take, and what
// is left for the curves.
#include "celdas.h"
#include "leyenda.h"
#include "terminal.h"

namespace {

constexpr int etiqueta_minima = 8;  // the margin's label room, so that pictures keep their shape
constexpr int lineas_del_marco = 3; // the two borders and the x labels

std::string lineas(int n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

} // namespace

Marco marco_terminal(int ancho, int alto, const Textos &t, int ancho_de_etiquetas)
{
    Marco m;
    m.margen = std::max(ancho_de_etiquetas, etiqueta_minima) + 1;
    m.celdas = std::max(ancho - m.margen - 2, 1);
    m.titulo = t.titulo.empty() ? 0 : 1;
    m.leyenda =
        !con_leyenda(t)
            ? 0
            : reparte_leyenda(t.formulas, m.margen, m.margen + m.celdas + 2, "~").back().linea + 1;
    m.etiqueta_y = t.etiqueta_y.empty() ? 0 : 1;
    m.etiqueta_x = t.etiqueta_x.empty() ? 0 : 1;
    m.filas = alto - lineas_del_marco - m.titulo - m.leyenda - m.etiqueta_y - m.etiqueta_x;
    return m;
}

std::string sin_sitio(const Marco &m)
{
    if (m.filas >= 1)
        return "";
    std::string s;
    const auto parte = [&](const char *que, int n) {
        if (n > 0)
            s += std::string(que) + " (" + lineas(n) + "), ";
    };
    parte("the title", m.titulo);
    parte("the legend", m.leyenda);
    parte("the y axis's label", m.etiqueta_y);
    parte("the x axis's label", m.etiqueta_x);
    return s + "the frame and its x labels (" + lineas(lineas_del_marco) + ")";
}

Puntos area_terminal(const Marco &m, bool ascii)
{
    const Forma f = forma(ascii);
    return {m.celdas * f.ancho, std::max(m.filas, 1) * f.alto};
}
