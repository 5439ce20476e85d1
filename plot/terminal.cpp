#include "terminal.h"

#include "numero.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int etiqueta_minima = 8; // the margin's label room, so that pictures keep their shape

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
    const char *horizontal; // the frame
    const char *vertical;
    const char *esquinas[4]; // top left, top right, bottom left, bottom right
    const char *muestra;     // a curve's sample in the legend
    const char *corte;       // ends a formula cut short in the legend
};

const Glifos unicode{"│", "─", "┼", "↑", "↓", "─", "│", {"┌", "┐", "└", "┘"}, "──", "…"};
const Glifos ascii_glifos{"|", "-", "+", "^", "v", "-", "|", {"+", "+", "+", "+"}, "--", "~"};

// The ANSI colour of each curve, by its order: blue, red, green, magenta,
// yellow, cyan, grey and white, told apart on dark and light backgrounds.
constexpr int colores[] = {34, 31, 32, 35, 33, 36, 90, 37};
constexpr int sin_color = -1;

// One line of the picture, cell by cell, each with its colour.
class Linea {
  public:
    explicit Linea(int ancho) : celdas_(static_cast<std::size_t>(ancho), {" ", sin_color}) {}

    void pon(int columna, std::string glifo, int color = sin_color)
    {
        if (columna >= 0 && columna < static_cast<int>(celdas_.size()))
            celdas_[static_cast<std::size_t>(columna)] = {std::move(glifo), color};
    }

    // Each character of s, a cell each, from the column on.
    void escribe(int columna, const std::string &s, int color = sin_color)
    {
        for (std::size_t i = 0; i < s.size(); columna++) {
            std::size_t largo = 1;
            while (i + largo < s.size() &&
                   (static_cast<unsigned char>(s[i + largo]) & 0xC0) == 0x80)
                largo++;
            pon(columna, s.substr(i, largo), color);
            i += largo;
        }
    }

    // The text, without trailing blanks, colours switched only where they change.
    std::string texto(bool con_color) const
    {
        std::size_t fin = celdas_.size();
        while (fin > 0 && celdas_[fin - 1].glifo == " ")
            fin--;
        std::string s;
        int actual = sin_color;
        for (std::size_t i = 0; i < fin; i++) {
            const int color = con_color ? celdas_[i].color : sin_color;
            if (color != actual)
                s += color == sin_color ? "\x1b[0m" : "\x1b[" + std::to_string(color) + "m";
            actual = color;
            s += celdas_[i].glifo;
        }
        if (actual != sin_color)
            s += "\x1b[0m";
        return s + "\n";
    }

  private:
    struct Celda {
        std::string glifo;
        int color;
    };
    std::vector<Celda> celdas_;
};

// The dots of the plotting area, cell by cell, the colour of the last curve
// in each, and where the curves leave it.
class Lienzo {
  public:
    Lienzo(int celdas_ancho, int celdas_alto, Forma f, const Rango &y)
        : ancho_(celdas_ancho), alto_(celdas_alto), forma_(f), y_(y),
          mascara_(static_cast<std::size_t>(celdas_ancho * celdas_alto)),
          color_(mascara_.size(), sin_color),
          arriba_(static_cast<std::size_t>(celdas_ancho), sin_color),
          abajo_(static_cast<std::size_t>(celdas_ancho), sin_color)
    {
    }

    // The dot row of the value v, the top row being 0, clamped to the area.
    int fila(double v) const
    {
        const int filas = alto_ * forma_.alto;
        const double t = (y_.mayor - v) / (y_.mayor - y_.menor) * filas;
        return static_cast<int>(std::clamp(std::floor(t), 0.0, filas - 1.0));
    }

    void pinta(const Tramo &t, int color)
    {
        const auto celda = static_cast<std::size_t>(t.columna / forma_.ancho);
        if (t.mayor > y_.mayor)
            arriba_[celda] = color;
        if (t.menor < y_.menor)
            abajo_[celda] = color;
        if (t.mayor < y_.menor || t.menor > y_.mayor)
            return;
        const int dx = t.columna % forma_.ancho;
        for (int r = fila(t.mayor); r <= fila(t.menor); r++) {
            const std::size_t k = static_cast<std::size_t>(r / forma_.alto * ancho_) + celda;
            mascara_[k] |= bit(dx, r % forma_.alto);
            color_[k] = color;
        }
    }

    unsigned mascara(int fila, int columna) const { return mascara_[indice(fila, columna)]; }
    int color(int fila, int columna) const { return color_[indice(fila, columna)]; }
    int sale_arriba(int columna) const { return arriba_[static_cast<std::size_t>(columna)]; }
    int sale_abajo(int columna) const { return abajo_[static_cast<std::size_t>(columna)]; }

  private:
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
    std::vector<int> arriba_; // the colour of the last curve leaving, or sin_color
    std::vector<int> abajo_;
};

// The cell where the value 0 falls among celdas cells of forma dots each
// spanning menor..mayor, from the left or the top; -1 when 0 lies outside.
int celda_del_cero(double menor, double mayor, int celdas, int puntos, bool desde_arriba)
{
    if (!(menor <= 0 && 0 <= mayor))
        return -1;
    const int total = celdas * puntos;
    const double t = (desde_arriba ? mayor : -menor) / (mayor - menor) * total;
    return static_cast<int>(std::clamp(std::floor(t), 0.0, total - 1.0)) / puntos;
}

int largo(const std::string &s)
{
    return static_cast<int>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// s cut to at most n cells, the cut marked.
std::string recorta(const std::string &s, int n, const char *corte)
{
    if (largo(s) <= n)
        return s;
    std::string r;
    int celdas = 0;
    for (std::size_t i = 0; i < s.size(); i++) {
        const bool inicio = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
        if (inicio && ++celdas > n - 1)
            break;
        r += s[i];
    }
    return r + corte;
}

// Where each formula of the legend goes: its line, its column and its
// text, cut short when a line cannot hold it whole. On one line from the
// frame's left border when all fit there; otherwise as many lines as it
// takes, from the left edge, each entry kept whole on a line.
struct Entrada {
    int linea;
    int columna;
    std::string texto;
};

constexpr int ancho_de_muestra = 2; // "──" or "--"

std::vector<Entrada> reparte_leyenda(const std::vector<std::string> &formulas, int margen,
                                     int ancho, const char *corte)
{
    int juntas = -2;
    for (const std::string &f : formulas)
        juntas += ancho_de_muestra + 1 + largo(f) + 2;
    const bool una = juntas <= ancho - margen;
    std::vector<Entrada> r;
    int linea = 0;
    int columna = una ? margen : 0;
    for (const std::string &f : formulas) {
        const std::string texto = recorta(f, ancho - ancho_de_muestra - 1, corte);
        const int largo_entrada = ancho_de_muestra + 1 + largo(texto);
        if (columna > 0 && columna + largo_entrada > ancho) {
            linea++;
            columna = 0;
        }
        r.push_back({linea, columna, texto});
        columna += largo_entrada + 2;
    }
    return r;
}

// The legend's lines: each formula after a sample of its colour.
std::string leyenda(const Estilo &e, const Glifos &g, int margen, int ancho)
{
    const std::vector<Entrada> entradas = reparte_leyenda(e.leyenda, margen, ancho, g.corte);
    std::vector<Linea> lineas(static_cast<std::size_t>(entradas.back().linea + 1), Linea(ancho));
    for (std::size_t k = 0; k < entradas.size(); k++) {
        Linea &l = lineas[static_cast<std::size_t>(entradas[k].linea)];
        l.escribe(entradas[k].columna, g.muestra, colores[k]);
        l.escribe(entradas[k].columna + ancho_de_muestra + 1, entradas[k].texto);
    }
    std::string s;
    for (const Linea &l : lineas)
        s += l.texto(e.color);
    return s;
}

// The line under the frame: the ends of the x range under its borders, and
// 0 under its cell where it fits between them with a blank on each side.
Linea linea_de_x(const Ventana &v, const Marco &m, int cero, int ancho)
{
    Linea l(ancho);
    const double celda = (v.hasta - v.desde) / m.celdas;
    const std::vector<std::string> e =
        etiquetas({v.desde, v.hasta},
                  {{v.desde - celda / 4, v.desde + celda}, {v.hasta - celda, v.hasta + celda / 4}});
    const int derecha = ancho - largo(e[1]);
    const int izquierda = std::max(0, std::min(m.margen, derecha - 1 - largo(e[0])));
    l.escribe(izquierda, e[0]);
    if (izquierda + largo(e[0]) < derecha)
        l.escribe(derecha, e[1]);
    const int columna = m.margen + 1 + cero;
    if (cero >= 0 && columna > izquierda + largo(e[0]) && columna + 1 < derecha)
        l.escribe(columna, "0");
    return l;
}

} // namespace

Marco marco_terminal(int ancho, int alto, const std::vector<std::string> &leyenda,
                     int ancho_de_etiquetas)
{
    Marco m;
    m.margen = std::max(ancho_de_etiquetas, etiqueta_minima) + 1;
    m.celdas = std::max(ancho - m.margen - 2, 1);
    m.leyenda =
        leyenda.size() < 2
            ? 0
            : reparte_leyenda(leyenda, m.margen, m.margen + m.celdas + 2, "~").back().linea + 1;
    m.filas = std::max(alto - 3 - m.leyenda, 1);
    return m;
}

Puntos area_terminal(const Marco &m, bool ascii)
{
    const Forma f = forma(ascii);
    return {m.celdas * f.ancho, m.filas * f.alto};
}

std::vector<EtiquetaY> etiquetas_y(const Rango &y, int filas, bool ascii)
{
    const int cero = celda_del_cero(y.menor, y.mayor, filas, forma(ascii).alto, true);
    const double alto_de_fila = (y.mayor - y.menor) / filas;
    std::vector<int> que_filas;
    std::vector<double> valores;
    std::vector<Intervalo> dentro;
    // From the top down; the axis's 0 takes the place of an end in its row.
    const auto pon = [&](int fila, double valor, bool eje) {
        for (std::size_t k = 0; k < que_filas.size(); k++)
            if (que_filas[k] == fila) {
                if (eje)
                    valores[k] = 0;
                return;
            }
        que_filas.push_back(fila);
        valores.push_back(valor);
        // A label at an end may round outwards by a quarter of a row, no
        // more than a dot of braille: 1.1 stands for 1.0999999.
        const double fuera = alto_de_fila / 4;
        dentro.push_back({y.mayor - (fila + 1) * alto_de_fila - (fila == filas - 1 ? fuera : 0),
                          y.mayor - fila * alto_de_fila + (fila == 0 ? fuera : 0)});
    };
    pon(0, y.mayor, false);
    if (cero >= 0)
        pon(cero, 0, true);
    pon(filas - 1, y.menor, false);
    const std::vector<std::string> textos = etiquetas(valores, dentro);
    std::vector<EtiquetaY> r;
    for (std::size_t k = 0; k < textos.size(); k++)
        r.push_back({que_filas[k], textos[k]});
    return r;
}

int ancho_de(const std::vector<EtiquetaY> &etiquetas)
{
    int r = 0;
    for (const EtiquetaY &e : etiquetas)
        r = std::max(r, largo(e.texto));
    return r;
}

std::string dibuja_terminal(const std::vector<std::vector<Tramo>> &curvas, const Ventana &v,
                            const Marco &m, int ancho, int alto, const Estilo &e)
{
    const Forma f = forma(e.ascii);
    const Glifos &g = e.ascii ? ascii_glifos : unicode;
    const int n = static_cast<int>(curvas.size());
    const std::vector<EtiquetaY> rotulos = etiquetas_y(v.y, m.filas, e.ascii);
    const int total = m.margen + m.celdas + 2; // the frame's right border ends the line

    Lienzo l(m.celdas, m.filas, f, v.y);
    for (int k = 0; k < n; k++)
        for (const Tramo &t : curvas[static_cast<std::size_t>(k)])
            l.pinta(t, colores[k]);
    const int eje_x = celda_del_cero(v.desde, v.hasta, m.celdas, f.ancho, false);
    const int eje_y = celda_del_cero(v.y.menor, v.y.mayor, m.filas, f.alto, true);

    std::string dibujo;
    dibujo.reserve(static_cast<std::size_t>(ancho * alto) * 3); // braille takes 3 bytes a cell
    if (m.leyenda > 0)
        dibujo += leyenda(e, g, m.margen, total);
    const int derecha = m.margen + m.celdas + 1;
    // A border, with an arrow over each cell where a curve leaves the range.
    const auto borde = [&](bool arriba) {
        Linea b(total);
        b.pon(m.margen, g.esquinas[arriba ? 0 : 2]);
        b.pon(derecha, g.esquinas[arriba ? 1 : 3]);
        for (int c = 0; c < m.celdas; c++) {
            const int sale = arriba ? l.sale_arriba(c) : l.sale_abajo(c);
            if (sale != sin_color)
                b.pon(m.margen + 1 + c, arriba ? g.sale_arriba : g.sale_abajo, sale);
            else
                b.pon(m.margen + 1 + c, g.horizontal);
        }
        return b.texto(e.color);
    };
    dibujo += borde(true);
    for (int r = 0; r < m.filas; r++) {
        Linea linea(total);
        for (const EtiquetaY &rotulo : rotulos)
            if (rotulo.fila == r)
                linea.escribe(m.margen - 1 - largo(rotulo.texto), rotulo.texto);
        linea.pon(m.margen, g.vertical);
        linea.pon(derecha, g.vertical);
        for (int c = 0; c < m.celdas; c++) {
            const unsigned mascara = l.mascara(r, c);
            const int columna = m.margen + 1 + c;
            if (mascara != 0)
                linea.pon(columna, e.ascii ? ascii_de(mascara) : braille(mascara), l.color(r, c));
            else if (c == eje_x && r == eje_y)
                linea.pon(columna, g.cruce);
            else if (c == eje_x)
                linea.pon(columna, g.eje_x);
            else if (r == eje_y)
                linea.pon(columna, g.eje_y);
        }
        dibujo += linea.texto(e.color);
    }
    dibujo += borde(false);
    return dibujo + linea_de_x(v, m, eje_x, total).texto(e.color);
}
