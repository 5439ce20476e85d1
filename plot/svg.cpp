#include "svg.h"

#include "numero.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Room around the plotting area for the title, the tick labels and a border.
constexpr int margen_izquierdo = 64;
constexpr int margen_derecho = 16;
constexpr int margen_superior = 28;
constexpr int margen_inferior = 28;

constexpr const char *color_curva = "#1f5fbf";
constexpr const char *color_fuera = "#d62728";

std::string escapa(const std::string &s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

std::string px(double v)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.2f", v);
    return texto;
}

// Plane to picture coordinates.
class Escala {
  public:
    Escala(const Ventana &v, int ancho, int alto)
        : v_(v), ancho_(ancho - margen_izquierdo - margen_derecho),
          alto_(alto - margen_superior - margen_inferior)
    {
    }
    double x(double valor) const
    {
        return margen_izquierdo + (valor - v_.desde) / (v_.hasta - v_.desde) * ancho_;
    }
    // Values far outside are brought to just beyond the border, where the
    // clipping hides them, so that no coordinate is huge.
    double y(double valor) const
    {
        const double t = margen_superior + (v_.y.mayor - valor) / (v_.y.mayor - v_.y.menor) * alto_;
        return std::clamp(t, margen_superior - 2.0, margen_superior + alto_ + 2.0);
    }
    // The x of sample i, muestras_por_columna of them to a pixel.
    double x_de_muestra(std::size_t i) const
    {
        return margen_izquierdo + static_cast<double>(i) / muestras_por_columna;
    }
    int izquierda() const { return margen_izquierdo; }
    int derecha() const { return margen_izquierdo + ancho_; }
    int arriba() const { return margen_superior; }
    int abajo() const { return margen_superior + alto_; }
    int ancho() const { return ancho_; }
    int alto() const { return alto_; }

  private:
    Ventana v_;
    int ancho_;
    int alto_;
};

// A round step of 1, 2 or 5 times a power of ten giving about n ticks.
double paso_redondo(double extension, int n)
{
    const double bruto = extension / n;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 5.0})
        if (bruto <= m * potencia)
            return m * potencia;
    return 10 * potencia;
}

struct Marcas {
    double paso;
    std::vector<double> valores;
};

// The multiples of a round step within menor..mayor. A range too narrow for
// its place, where a step is below the spacing of doubles, gets none.
Marcas marcas(double menor, double mayor, int n)
{
    Marcas m{paso_redondo(mayor - menor, std::max(n, 2)), {}};
    const double primero = std::ceil(menor / m.paso);
    const double cuantos = std::floor(mayor / m.paso) - primero + 1;
    if (!(cuantos <= 4.0 * std::max(n, 2)) || std::fabs(primero) > 0x1p52)
        return m;
    for (int k = 0; k < cuantos; k++)
        m.valores.push_back((primero + k) * m.paso);
    return m;
}

std::string linea(double x1, double y1, double x2, double y2, const char *color)
{
    return "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
           px(y2) + "\" stroke=\"" + color + "\"/>\n";
}

std::string texto(double x, double y, const char *ancla, const std::string &s)
{
    return "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"" + ancla + "\">" +
           escapa(s) + "</text>\n";
}

// The grid, tick marks and labels of both axes, and the lines x = 0, y = 0.
std::string ejes(const Ventana &v, const Escala &e)
{
    std::string s;
    const Marcas en_x = marcas(v.desde, v.hasta, e.ancho() / 80);
    for (double m : en_x.valores) {
        const double x = e.x(m);
        s += linea(x, e.arriba(), x, e.abajo(), "#e4e4e4");
        s += linea(x, e.abajo(), x, e.abajo() + 4, "#404040");
        s += texto(x, e.abajo() + 16, "middle", etiqueta_de_marca(m, en_x.paso));
    }
    const Marcas en_y = marcas(v.y.menor, v.y.mayor, e.alto() / 40);
    for (double m : en_y.valores) {
        const double y = e.y(m);
        s += linea(e.izquierda(), y, e.derecha(), y, "#e4e4e4");
        s += linea(e.izquierda() - 4, y, e.izquierda(), y, "#404040");
        s += texto(e.izquierda() - 6, y + 4, "end", etiqueta_de_marca(m, en_y.paso));
    }
    if (v.desde <= 0 && 0 <= v.hasta)
        s += linea(e.x(0), e.arriba(), e.x(0), e.abajo(), "#808080");
    if (v.y.menor <= 0 && 0 <= v.y.mayor)
        s += linea(e.izquierda(), e.y(0), e.derecha(), e.y(0), "#808080");
    return s;
}

// The path's data: one subpath for each stretch of joined samples. Inside
// a column a piece runs from its first value through its extremes to its
// last, so that a band of oscillation fills the column.
class Trazo {
  public:
    void mueve(double x, double y) { punto('M', x, y); }
    void sigue(double x, double y) { punto('L', x, y); }
    // A lone point gets a segment of no length, which the round cap shows.
    void cierra_punto()
    {
        if (puntos_ == 1)
            d_ += "L" + ultimo_;
    }
    const std::string &datos() const { return d_; }

  private:
    void punto(char orden, double x, double y)
    {
        const std::string p = px(x) + "," + px(y);
        if (orden == 'L' && p == ultimo_)
            return;
        if (orden == 'M')
            puntos_ = 0;
        d_ += orden + p;
        ultimo_ = p;
        puntos_++;
    }
    std::string d_;
    std::string ultimo_;
    int puntos_ = 0;
};

std::string curva(const std::vector<Tramo> &tramos, const Escala &e)
{
    Trazo t;
    const Tramo *anterior = nullptr;
    for (const Tramo &p : tramos) {
        if (anterior == nullptr || anterior->hasta != p.desde) {
            if (anterior != nullptr)
                t.cierra_punto();
            t.mueve(e.x_de_muestra(p.desde), e.y(p.primero));
        }
        const bool menor_antes = std::fabs(p.menor - p.primero) <= std::fabs(p.mayor - p.primero);
        const double medio = e.x_de_muestra(p.desde + (p.hasta - p.desde) / 2);
        for (double extremo : {menor_antes ? p.menor : p.mayor, menor_antes ? p.mayor : p.menor})
            if (extremo != p.primero && extremo != p.ultimo)
                t.sigue(medio, e.y(extremo));
        t.sigue(e.x_de_muestra(p.hasta), e.y(p.ultimo));
        anterior = &p;
    }
    t.cierra_punto();
    return "<path id=\"curve\" d=\"" + t.datos() + "\" fill=\"none\" stroke=\"" + color_curva +
           "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" stroke-linecap=\"round\" "
           "clip-path=\"url(#area)\"/>\n";
}

std::string triangulo(double x, double punta, double base)
{
    return "<polygon points=\"" + px(x - 4) + "," + px(base) + " " + px(x + 4) + "," + px(base) +
           " " + px(x) + "," + px(punta) + "\" fill=\"" + color_fuera + "\"/>\n";
}

// A small triangle at the border over each run of columns where the curve
// goes beyond the y range.
std::string salidas(const std::vector<Tramo> &tramos, const Ventana &v, const Escala &e)
{
    std::vector<char> arriba(static_cast<std::size_t>(e.ancho()));
    std::vector<char> abajo(arriba.size());
    for (const Tramo &t : tramos) {
        arriba[static_cast<std::size_t>(t.columna)] |= t.mayor > v.y.mayor;
        abajo[static_cast<std::size_t>(t.columna)] |= t.menor < v.y.menor;
    }
    std::string s;
    const auto marca = [&](const std::vector<char> &fuera, double punta, double base) {
        for (std::size_t c = 0; c < fuera.size(); c++) {
            if (!fuera[c])
                continue;
            const std::size_t inicio = c;
            while (c + 1 < fuera.size() && fuera[c + 1])
                c++;
            s += triangulo(e.izquierda() + (inicio + c + 1) / 2.0, punta, base);
        }
    };
    marca(arriba, e.arriba() + 1, e.arriba() + 8);
    marca(abajo, e.abajo() - 1, e.abajo() - 8);
    return s;
}

// The visible title, cut to the width of the picture; the whole formula
// is in the <title> element.
std::string titulo(const std::string &formula, int ancho)
{
    const auto cabe = static_cast<std::size_t>(std::max((ancho - margen_izquierdo) / 7 - 8, 8));
    const std::string f = formula.size() > cabe ? formula.substr(0, cabe - 3) + "..." : formula;
    return texto(margen_izquierdo, 18, "start", "f(x) = " + f);
}

} // namespace

Pixeles area_svg(int ancho, int alto)
{
    return {ancho * pixeles_por_celda_ancho - margen_izquierdo - margen_derecho,
            alto * pixeles_por_celda_alto - margen_superior - margen_inferior};
}

std::string dibuja_svg(const std::vector<Tramo> &tramos, const Ventana &v, int ancho, int alto,
                       const std::string &formula)
{
    const int w = ancho * pixeles_por_celda_ancho;
    const int h = alto * pixeles_por_celda_alto;
    const Escala e(v, w, h);
    const std::string area = "x=\"" + std::to_string(e.izquierda()) + "\" y=\"" +
                             std::to_string(e.arriba()) + "\" width=\"" +
                             std::to_string(e.ancho()) + "\" height=\"" + std::to_string(e.alto()) +
                             "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " +
           std::to_string(w) + " " + std::to_string(h) +
           "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"11\">\n"
           "<title>f(x) = " +
           escapa(formula) +
           "</title>\n"
           "<defs><clipPath id=\"area\"><rect " +
           area +
           "/></clipPath></defs>\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" +
           ejes(v, e) + "<rect id=\"plot\" " + area + " fill=\"none\" stroke=\"#404040\"/>\n" +
           curva(tramos, e) + salidas(tramos, v, e) + titulo(formula, w) + "</svg>\n";
}
