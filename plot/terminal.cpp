#include "terminal.h"

#include "numero.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int margen = largo_de_etiqueta + 1; // a label and a blank

struct Forma {
    int ancho; // dots per cell
    int alto;
};

Forma forma(bool ascii) { return ascii ? Forma{1, 2} : Forma{2, 4}; }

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
};

const Glifos unicode{"│", "─", "┼", "↑", "↓"};
const Glifos ascii_glifos{"|", "-", "+", "^", "v"};

// The dots of the plotting area, cell by cell, and where the curve leaves it.
class Lienzo {
  public:
    Lienzo(int celdas_ancho, int celdas_alto, Forma f, const Rango &y)
        : ancho_(celdas_ancho), alto_(celdas_alto), forma_(f), y_(y),
          mascara_(static_cast<std::size_t>(celdas_ancho * celdas_alto)),
          arriba_(static_cast<std::size_t>(celdas_ancho)),
          abajo_(static_cast<std::size_t>(celdas_ancho))
    {
    }

    // The dot row of the value v, the top row being 0, clamped to the area.
    int fila(double v) const
    {
        const int filas = alto_ * forma_.alto;
        const double t = (y_.mayor - v) / (y_.mayor - y_.menor) * filas;
        return static_cast<int>(std::clamp(std::floor(t), 0.0, filas - 1.0));
    }

    void pinta(const Tramo &t)
    {
        const auto celda = static_cast<std::size_t>(t.columna / forma_.ancho);
        if (t.mayor > y_.mayor)
            arriba_[celda] = 1;
        if (t.menor < y_.menor)
            abajo_[celda] = 1;
        if (t.mayor < y_.menor || t.menor > y_.mayor)
            return;
        const int dx = t.columna % forma_.ancho;
        for (int r = fila(t.mayor); r <= fila(t.menor); r++)
            mascara_[static_cast<std::size_t>(r / forma_.alto * ancho_) + celda] |=
                bit(dx, r % forma_.alto);
    }

    unsigned mascara(int fila, int columna) const
    {
        return mascara_[static_cast<std::size_t>(fila * ancho_ + columna)];
    }
    bool sale_arriba(int columna) const { return arriba_[static_cast<std::size_t>(columna)]; }
    bool sale_abajo(int columna) const { return abajo_[static_cast<std::size_t>(columna)]; }

  private:
    unsigned char bit(int dx, int dy) const
    {
        return forma_.ancho == 2 ? bit_braille[dy][dx] : static_cast<unsigned char>(1 << dy);
    }

    int ancho_;
    int alto_;
    Forma forma_;
    Rango y_;
    std::vector<unsigned char> mascara_;
    std::vector<unsigned char> arriba_;
    std::vector<unsigned char> abajo_;
};

// The cell column of x = 0, or -1 when it lies outside.
int columna_del_cero(const Ventana &v, int celdas, Forma f)
{
    if (!(v.desde <= 0 && 0 <= v.hasta))
        return -1;
    const int columnas = celdas * f.ancho;
    const double t = (0 - v.desde) / (v.hasta - v.desde) * columnas;
    return static_cast<int>(std::clamp(std::floor(t), 0.0, columnas - 1.0)) / f.ancho;
}

// The cell row of y = 0, or -1 when it lies outside.
int fila_del_cero(const Ventana &v, const Lienzo &l, Forma f)
{
    if (!(v.y.menor <= 0 && 0 <= v.y.mayor))
        return -1;
    return l.fila(0) / f.alto;
}

std::string sin_blancos_al_final(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string a_la_derecha(const std::string &s, std::size_t ancho)
{
    return std::string(ancho > s.size() ? ancho - s.size() : 0, ' ') + s;
}

// The line under the area: the ends of the x range, and 0 where it fits.
std::string linea_de_x(const Ventana &v, int celdas, int cero)
{
    std::string linea(static_cast<std::size_t>(celdas), ' ');
    const std::string izquierda = etiqueta(v.desde);
    const std::string derecha = etiqueta(v.hasta);
    linea.replace(0, izquierda.size(), izquierda);
    linea.replace(linea.size() - derecha.size(), derecha.size(), derecha);
    const auto c = static_cast<std::size_t>(cero);
    if (cero >= 0 && c > izquierda.size() && c + 1 < linea.size() - derecha.size())
        linea[c] = '0';
    return std::string(margen, ' ') + linea;
}

} // namespace

Puntos area_terminal(int ancho, int alto, bool ascii)
{
    const Forma f = forma(ascii);
    return {(ancho - margen) * f.ancho, (alto - 1) * f.alto};
}

std::string dibuja_terminal(const std::vector<Tramo> &tramos, const Ventana &v, int ancho, int alto,
                            bool ascii)
{
    const Forma f = forma(ascii);
    const int celdas = ancho - margen;
    const int filas = alto - 1;
    Lienzo l(celdas, filas, f, v.y);
    for (const Tramo &t : tramos)
        l.pinta(t);
    const Glifos &g = ascii ? ascii_glifos : unicode;
    const int eje_x = columna_del_cero(v, celdas, f);
    const int eje_y = fila_del_cero(v, l, f);

    std::string dibujo;
    dibujo.reserve(static_cast<std::size_t>(ancho * alto) * 3); // braille takes 3 bytes a cell
    for (int r = 0; r < filas; r++) {
        std::string rotulo = r == 0           ? etiqueta(v.y.mayor)
                             : r == filas - 1 ? etiqueta(v.y.menor)
                             : r == eje_y     ? "0"
                                              : "";
        std::string linea = a_la_derecha(rotulo, largo_de_etiqueta) + ' ';
        for (int c = 0; c < celdas; c++) {
            const unsigned m = l.mascara(r, c);
            if (r == 0 && l.sale_arriba(c))
                linea += g.sale_arriba;
            else if (r == filas - 1 && l.sale_abajo(c))
                linea += g.sale_abajo;
            else if (m != 0)
                linea += ascii ? ascii_de(m) : braille(m);
            else if (c == eje_x && r == eje_y)
                linea += g.cruce;
            else if (c == eje_x)
                linea += g.eje_x;
            else if (r == eje_y)
                linea += g.eje_y;
            else
                linea += ' ';
        }
        dibujo += sin_blancos_al_final(linea) + '\n';
    }
    return dibujo + sin_blancos_al_final(linea_de_x(v, celdas, eje_x)) + '\n';
}
