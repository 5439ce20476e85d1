#include "terminal.h"

#include "celdas.h"
#include "leyenda.h"
#include "renglon.h"

#include <algorithm>
#include <cmath>

namespace {

// The bit of each dot of a braille cell, by row and column.
constexpr unsigned char bit_braille[4][2] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

std::string braille(unsigned mascara)
{
    const unsigned c = 0x2800 + mascara; // always three bytes of UTF-8
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

std::string ascii_de(unsigned mascara) { return std::string(1, " '.:"[mascara]); }

struct Glifos {
    const char *eje_x; // the vertical line where x = 0
    const char *eje_y; // the horizontal line where y = 0
    const char *cruce;
    const char *sale_arriba;
    const char *sale_abajo;
    const char *horizontal; // the frame
    const char *vertical;
    const char *esquinas[4]; // top left, top right, bottom left, bottom right
    const char *marca_y;     // a tick in the left border
    const char *marca_x;     // a tick in the bottom border
    const char *corte;       // ends a text cut short
};

const Glifos unicode{"│", "─", "┼", "↑", "↓", "─", "│", {"┌", "┐", "└", "┘"}, "┤", "┬", "…"};
const Glifos ascii_glifos{"|", "-", "+", "^", "v", "-", "|", {"+", "+", "+", "+"}, "+", "+", "~"};

// The dots of the plotting area, cell by cell, the colour of the last curve
// in each, the marks of the curves, and where the curves leave it.
class Lienzo {
  public:
    Lienzo(int celdas_ancho, int celdas_alto, Forma f, const Rango &y)
        : ancho_(celdas_ancho), alto_(celdas_alto), forma_(f), y_(y),
          mascara_(static_cast<std::size_t>(celdas_ancho * celdas_alto)),
          color_(mascara_.size(), sin_color), marca_(mascara_.size(), 0),
          arriba_(static_cast<std::size_t>(celdas_ancho), sin_color),
          abajo_(static_cast<std::size_t>(celdas_ancho), sin_color)
    {
    }

    // The dot row of the value v, the top row being 0, clamped to the area.
    int fila(double v) const { return punto_de(v, y_.menor, y_.mayor, alto_ * forma_.alto, true); }

    void pinta(const Tramo &t, int color)
    {
        const auto celda = static_cast<std::size_t>(t.columna / forma_.ancho);
        if (t.mayor > y_.mayor)
            arriba_[celda] = color;
        if (t.menor < y_.menor)
            abajo_[celda] = color;
        if (!dentro(t))
            return;
        const int dx = t.columna % forma_.ancho;
        for (int r = fila(t.mayor); r <= fila(t.menor); r++) {
            const std::size_t k = static_cast<std::size_t>(r / forma_.alto * ancho_) + celda;
            mascara_[k] |= bit(dx, r % forma_.alto);
            color_[k] = color;
        }
    }

    // Curve number curva's mark every entre_marcas cells, each curve from
    // a column of its own, on the curve's middle in that column; where the
    // curve is not in the area there, in the next column where it is.
    void marca(const std::vector<Tramo> &tramos, int curva, int color)
    {
        std::vector<const Tramo *> en_celda(static_cast<std::size_t>(ancho_), nullptr);
        for (const Tramo &t : tramos) {
            const auto c = static_cast<std::size_t>(t.columna / forma_.ancho);
            if (en_celda[c] == nullptr && dentro(t))
                en_celda[c] = &t;
        }
        const int marcadas = static_cast<int>(std::size(marcas_de_curva)) - 1;
        const int desde = 3 + (curva - 1) * entre_marcas / marcadas;
        for (int c = desde; c < ancho_; c += entre_marcas) {
            int d = c;
            while (d < std::min(c + entre_marcas, ancho_) &&
                   en_celda[static_cast<std::size_t>(d)] == nullptr)
                d++;
            if (d == std::min(c + entre_marcas, ancho_))
                continue;
            const Tramo &t = *en_celda[static_cast<std::size_t>(d)];
            const double medio = std::max(t.menor, y_.menor) / 2 + std::min(t.mayor, y_.mayor) / 2;
            const std::size_t k = indice(fila(medio) / forma_.alto, d);
            marca_[k] = static_cast<unsigned char>(curva);
            color_[k] = color;
        }
    }

    unsigned mascara(int fila, int columna) const { return mascara_[indice(fila, columna)]; }
    int color(int fila, int columna) const { return color_[indice(fila, columna)]; }
    int marca(int fila, int columna) const { return marca_[indice(fila, columna)]; }
    int sale_arriba(int columna) const { return arriba_[static_cast<std::size_t>(columna)]; }
    int sale_abajo(int columna) const { return abajo_[static_cast<std::size_t>(columna)]; }

  private:
    bool dentro(const Tramo &t) const { return t.mayor >= y_.menor && t.menor <= y_.mayor; }
    std::size_t indice(int fila, int columna) const
    {
        return static_cast<std::size_t>(fila * ancho_ + columna);
    }
    unsigned char bit(int dx, int dy) const
    {
        return forma_.ancho == 2 ? bit_braille[dy][dx] : static_cast<unsigned char>(1 << dy);
    }

    int ancho_;
    int alto_;
    Forma forma_;
    Rango y_;
    std::vector<unsigned char> mascara_;
    std::vector<int> color_;
    std::vector<unsigned char> marca_; // the number of the curve whose mark is there, or 0
    std::vector<int> arriba_;          // the colour of the last curve leaving, or sin_color
    std::vector<int> abajo_;
};

// A line with the text centred over the cells desde..hasta, or over the
// whole line when it is wider, cut short when wider still.
std::string centrada(const std::string &s, int desde, int hasta, int total, const Glifos &g)
{
    const std::string t = recorta(s, total, g.corte);
    const int n = largo(t);
    const int inicio = n <= hasta - desde ? desde + (hasta - desde - n) / 2 : (total - n) / 2;
    Renglon r(total);
    r.escribe(inicio, t);
    return r.texto(false);
}

// The legend's lines: each formula after a sample of its line and mark.
std::string leyenda(const Textos &t, const Estilo &e, const Glifos &g, int margen, int ancho)
{
    const std::vector<Entrada> entradas = reparte_leyenda(t.formulas, margen, ancho, g.corte);
    std::vector<Renglon> lineas(static_cast<std::size_t>(entradas.back().linea + 1),
                                Renglon(ancho));
    for (std::size_t k = 0; k < entradas.size(); k++) {
        Renglon &l = lineas[static_cast<std::size_t>(entradas[k].linea)];
        l.escribe(entradas[k].columna, muestra(static_cast<int>(k), e.ascii), colores_ansi[k]);
        l.escribe(entradas[k].columna + ancho_de_muestra + 1, entradas[k].texto);
    }
    std::string s;
    for (const Renglon &l : lineas)
        s += l.texto(e.color);
    return s;
}

// Where the frame and its labels go on each line.
struct Disposicion {
    int total;   // characters in a line: the frame's right border ends it
    int derecha; // the frame's right border
    int eje_x;   // the cell column of x = 0, or -1
    int eje_y;   // the cell row of y = 0, or -1
};

Disposicion dispone(const Ventana &v, const Marco &m, const Forma &f)
{
    const bool cero_x = !v.eje_x.log && v.desde <= 0 && 0 <= v.hasta;
    const bool cero_y = !v.eje_y.log && v.y.menor <= 0 && 0 <= v.y.mayor;
    return {m.margen + m.celdas + 2, m.margen + m.celdas + 1,
            cero_x ? celda_de(0, v.desde, v.hasta, m.celdas, f.ancho, false) : -1,
            cero_y ? celda_de(0, v.y.menor, v.y.mayor, m.filas, f.alto, true) : -1};
}

// A border, with an arrow over each cell where a curve leaves the range
// and, at the bottom, a tick over each round x label.
std::string borde(const Lienzo &l, const Marco &m, const Disposicion &d, const Glifos &g,
                  const LineaX &abajo, bool color, bool arriba)
{
    Renglon b(d.total);
    b.pon(m.margen, g.esquinas[arriba ? 0 : 2]);
    b.pon(d.derecha, g.esquinas[arriba ? 1 : 3]);
    for (int c = 0; c < m.celdas; c++)
        b.pon(m.margen + 1 + c, g.horizontal);
    if (!arriba)
        for (int c : abajo.marcas)
            b.pon(m.margen + 1 + c, g.marca_x);
    for (int c = 0; c < m.celdas; c++) {
        const int sale = arriba ? l.sale_arriba(c) : l.sale_abajo(c);
        if (sale != sin_color)
            b.pon(m.margen + 1 + c, arriba ? g.sale_arriba : g.sale_abajo, sale);
    }
    return b.texto(color);
}

// Row r of the plotting area: its y label and tick, the frame's sides, and
// in each cell a curve's mark, its dots or an axis.
std::string fila_del_area(const Lienzo &l, const Marco &m, const Disposicion &d, const Glifos &g,
                          const std::vector<EtiquetaY> &rotulos, const Estilo &e, int r)
{
    Renglon linea(d.total);
    linea.pon(m.margen, g.vertical);
    for (const EtiquetaY &rotulo : rotulos)
        if (rotulo.fila == r) {
            linea.escribe(m.margen - 1 - largo(rotulo.texto), rotulo.texto);
            linea.pon(m.margen, g.marca_y);
        }
    linea.pon(d.derecha, g.vertical);
    for (int c = 0; c < m.celdas; c++) {
        const unsigned mascara = l.mascara(r, c);
        const int columna = m.margen + 1 + c;
        if (l.marca(r, c) != 0)
            linea.pon(columna, marcas_de_curva[l.marca(r, c)], l.color(r, c));
        else if (mascara != 0)
            linea.pon(columna, e.ascii ? ascii_de(mascara) : braille(mascara), l.color(r, c));
        else if (c == d.eje_x && r == d.eje_y)
            linea.pon(columna, g.cruce);
        else if (c == d.eje_x)
            linea.pon(columna, g.eje_x);
        else if (r == d.eje_y)
            linea.pon(columna, g.eje_y);
    }
    return linea.texto(e.color);
}

} // namespace

std::string dibuja_terminal(const std::vector<std::vector<Tramo>> &curvas, const Ventana &v,
                            const Marco &m, int ancho, const Estilo &e, const Textos &t)
{
    const Forma f = forma(e.ascii);
    const Glifos &g = e.ascii ? ascii_glifos : unicode;
    const int n = static_cast<int>(curvas.size());
    const std::vector<EtiquetaY> rotulos = etiquetas_y(v.y, v.eje_y, m.filas, e.ascii);
    const LineaX abajo = etiquetas_x(v, m, e.ascii);
    const Disposicion d = dispone(v, m, f);

    Lienzo l(m.celdas, m.filas, f, v.y);
    for (int k = 0; k < n; k++)
        for (const Tramo &p : curvas[static_cast<std::size_t>(k)])
            l.pinta(p, colores_ansi[k]);
    for (int k = 1; k < n; k++)
        l.marca(curvas[static_cast<std::size_t>(k)], k, colores_ansi[k]);

    std::string dibujo;
    dibujo.reserve(static_cast<std::size_t>(ancho * (m.filas + 8)) * 3); // braille: 3 bytes a cell
    if (m.titulo > 0)
        dibujo += centrada(t.titulo, m.margen + 1, d.derecha, d.total, g);
    if (m.leyenda > 0)
        dibujo += leyenda(t, e, g, m.margen, d.total);
    if (m.etiqueta_y > 0) {
        Renglon r(d.total);
        r.escribe(0, recorta(t.etiqueta_y, d.total, g.corte));
        dibujo += r.texto(false);
    }
    dibujo += borde(l, m, d, g, abajo, e.color, true);
    for (int r = 0; r < m.filas; r++)
        dibujo += fila_del_area(l, m, d, g, rotulos, e, r);
    dibujo += borde(l, m, d, g, abajo, e.color, false);
    Renglon x(d.total);
    for (const EtiquetaX &rotulo : abajo.etiquetas)
        x.escribe(rotulo.columna, rotulo.texto);
    dibujo += x.texto(false);
    if (m.etiqueta_x > 0)
        dibujo += centrada(t.etiqueta_x, m.margen + 1, d.derecha, d.total, g);
    return dibujo;
}
