#include "svg.h"

#include "numero.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The room around the plotting area, in sizes of the text: a line for the
// title or the legend above, the tick marks and their labels below.
constexpr double margen_superior = 2.6;
constexpr double margen_inferior = 2.4;
constexpr double margen_derecho = 1.2;
constexpr double borde = 0.5;            // between a label and the picture's edge
constexpr double marca = 0.4;            // a tick mark's length
constexpr double hueco = 0.4;            // between a tick mark and its label
constexpr double altura_de_cifra = 0.73; // the height of a digit over its baseline
// The distance between tick labels: at least this much more than half of
// the two widths across, and vertically a whole spacing of this many sizes.
constexpr double separacion_x = 1.0;
constexpr double separacion_y = 2.5;

// The curves' colours, by their order; a red triangle in each's colour marks
// where it leaves the y range.
constexpr const char *colores[] = {"#1f5fbf", "#d62728", "#2ca02c", "#9467bd",
                                   "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};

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
    std::vector<double> valores;
    std::vector<std::string> textos;
};

// The multiples of a round step within menor..mayor, with their labels. A
// range too narrow for its place, where a step is below the spacing of
// doubles, gets none.
Marcas marcas(double menor, double mayor, int n)
{
    const double paso = paso_redondo(mayor - menor, std::max(n, 1));
    const double primero = std::ceil(menor / paso);
    const double cuantos = std::floor(mayor / paso) - primero + 1;
    Marcas m;
    if (!(cuantos <= 4.0 * std::max(n, 2)) || std::fabs(primero) > 0x1p52)
        return m;
    for (int k = 0; k < cuantos; k++)
        m.valores.push_back((primero + k) * paso);
    m.textos = etiquetas_svg(m.valores);
    return m;
}

// Where everything goes: the plotting area inside the picture, the size of
// the text and the ticks of both axes.
struct Disposicion {
    double letra;
    double izquierda, derecha, arriba, abajo; // the plotting area's edges
    Marcas en_x, en_y;
};

// Whether the labels of en_x, centred on their ticks at x, keep their
// distance from each other.
bool caben_en_x(const Marcas &m, const std::vector<double> &x, double letra)
{
    for (std::size_t k = 1; k < x.size(); k++)
        if (x[k] - x[k - 1] <
            (ancho_de_texto(m.textos[k], letra) + ancho_de_texto(m.textos[k - 1], letra)) / 2 +
                separacion_x * letra)
            return false;
    return true;
}

double a_pixel(double valor, double desde, double hasta, double inicio, double fin)
{
    return inicio + (valor - desde) / (hasta - desde) * (fin - inicio);
}

// The x ticks, as many as keep their labels apart, for the area from
// izquierda to derecha.
Marcas marcas_en_x(const Ventana &v, double izquierda, double derecha, double letra)
{
    for (int n = static_cast<int>((derecha - izquierda) / (5 * letra)); n >= 1; n--) {
        Marcas m = marcas(v.desde, v.hasta, n);
        std::vector<double> x;
        for (double valor : m.valores)
            x.push_back(a_pixel(valor, v.desde, v.hasta, izquierda, derecha));
        if (caben_en_x(m, x, letra))
            return m;
    }
    return {};
}

// How far the x labels stand out of the picture, less the room kept at its
// edges, on the left and on the right.
std::pair<double, double> salientes(const Disposicion &d, const Ventana &v, int ancho)
{
    double izquierda = 0, derecha = 0;
    for (std::size_t k = 0; k < d.en_x.valores.size(); k++) {
        const double x = a_pixel(d.en_x.valores[k], v.desde, v.hasta, d.izquierda, d.derecha);
        const double mitad = ancho_de_texto(d.en_x.textos[k], d.letra) / 2;
        izquierda = std::max(izquierda, borde * d.letra - (x - mitad));
        derecha = std::max(derecha, x + mitad + borde * d.letra - ancho);
    }
    return {izquierda, derecha};
}

// Drops the x labels that still stand out of the picture.
void recorta_marcas(Disposicion &d, const Ventana &v, int ancho)
{
    Marcas dentro;
    for (std::size_t k = 0; k < d.en_x.valores.size(); k++) {
        const double x = a_pixel(d.en_x.valores[k], v.desde, v.hasta, d.izquierda, d.derecha);
        const double mitad = ancho_de_texto(d.en_x.textos[k], d.letra) / 2;
        if (x - mitad >= 0 && x + mitad <= ancho) {
            dentro.valores.push_back(d.en_x.valores[k]);
            dentro.textos.push_back(d.en_x.textos[k]);
        }
    }
    d.en_x = dentro;
}

Disposicion dispone(const Ventana &v, int ancho, int alto)
{
    Disposicion d;
    d.letra = tamano_de_letra(ancho, alto);
    d.arriba = std::round(margen_superior * d.letra);
    d.abajo = alto - std::round(margen_inferior * d.letra);
    d.en_y = marcas(v.y.menor, v.y.mayor,
                    static_cast<int>((d.abajo - d.arriba) / (separacion_y * d.letra)));
    double etiquetas = 0;
    for (const std::string &s : d.en_y.textos)
        etiquetas = std::max(etiquetas, ancho_de_texto(s, d.letra));
    d.izquierda = std::round(etiquetas + (borde + marca + hueco) * d.letra);
    d.derecha = ancho - std::round(margen_derecho * d.letra);
    // The first and the last x label may stand out of the picture: wider
    // margins then, and the ticks again for the narrower area.
    for (int vuelta = 0; vuelta < 3; vuelta++) {
        d.en_x = marcas_en_x(v, d.izquierda, d.derecha, d.letra);
        const auto [izquierda, derecha] = salientes(d, v, ancho);
        if (izquierda <= 0 && derecha <= 0)
            break;
        d.izquierda += std::ceil(izquierda);
        d.derecha -= std::ceil(derecha);
    }
    recorta_marcas(d, v, ancho);
    return d;
}

// Plane to picture coordinates.
class Escala {
  public:
    Escala(const Ventana &v, const Disposicion &d, int columnas) : v_(v), d_(d), columnas_(columnas)
    {
    }
    double x(double valor) const
    {
        return a_pixel(valor, v_.desde, v_.hasta, d_.izquierda, d_.derecha);
    }
    // Values far outside are brought to just beyond the border, where the
    // clipping hides them, so that no coordinate is huge.
    double y(double valor) const
    {
        const double t = a_pixel(valor, v_.y.mayor, v_.y.menor, d_.arriba, d_.abajo);
        return std::clamp(t, d_.arriba - 2.0, d_.abajo + 2.0);
    }
    // The x of sample i, the samples spread evenly over the area's width.
    double x_de_muestra(std::size_t i) const
    {
        return d_.izquierda + static_cast<double>(i) / (muestras_por_columna * columnas_) *
                                  (d_.derecha - d_.izquierda);
    }
    const Disposicion &d() const { return d_; }

  private:
    Ventana v_;
    Disposicion d_;
    int columnas_;
};

std::string linea(double x1, double y1, double x2, double y2, const char *color)
{
    return "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
           px(y2) + "\" stroke=\"" + color + "\"/>\n";
}

std::string texto(double x, double y, const char *ancla, const std::string &s,
                  const char *clase = nullptr)
{
    return "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"" + ancla + "\"" +
           (clase ? std::string(" class=\"") + clase + "\"" : "") + ">" + escapa(s) + "</text>\n";
}

// The grid, tick marks and labels of both axes, and the lines x = 0, y = 0.
std::string ejes(const Ventana &v, const Escala &e)
{
    const Disposicion &d = e.d();
    const double f = d.letra;
    std::string s;
    for (std::size_t k = 0; k < d.en_x.valores.size(); k++) {
        const double x = e.x(d.en_x.valores[k]);
        s += linea(x, d.arriba, x, d.abajo, "#e4e4e4");
        s += linea(x, d.abajo, x, d.abajo + marca * f, "#404040");
        s += texto(x, d.abajo + (marca + hueco + altura_de_cifra) * f, "middle", d.en_x.textos[k],
                   "tick-x");
    }
    for (std::size_t k = 0; k < d.en_y.valores.size(); k++) {
        const double y = e.y(d.en_y.valores[k]);
        s += linea(d.izquierda, y, d.derecha, y, "#e4e4e4");
        s += linea(d.izquierda - marca * f, y, d.izquierda, y, "#404040");
        s += texto(d.izquierda - (marca + hueco) * f, y + altura_de_cifra / 2 * f, "end",
                   d.en_y.textos[k], "tick-y");
    }
    if (v.desde <= 0 && 0 <= v.hasta)
        s += linea(e.x(0), d.arriba, e.x(0), d.abajo, "#808080");
    if (v.y.menor <= 0 && 0 <= v.y.mayor)
        s += linea(d.izquierda, e.y(0), d.derecha, e.y(0), "#808080");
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

std::string curva(const std::vector<Tramo> &tramos, const Escala &e, int k)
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
    const double grosor = std::max(1.5, e.d().letra / 7);
    return "<path id=\"curve" + std::to_string(k + 1) + "\" class=\"curve\" d=\"" + t.datos() +
           "\" fill=\"none\" stroke=\"" + colores[k] + "\" stroke-width=\"" + px(grosor) +
           "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" clip-path=\"url(#area)\"/>\n";
}

std::string triangulo(double x, double punta, double base, double mitad, const char *color)
{
    return "<polygon class=\"out\" points=\"" + px(x - mitad) + "," + px(base) + " " +
           px(x + mitad) + "," + px(base) + " " + px(x) + "," + px(punta) + "\" fill=\"" + color +
           "\"/>\n";
}

// A small triangle at the border over each run of columns where the curve
// goes beyond the y range.
std::string salidas(const std::vector<Tramo> &tramos, const Ventana &v, const Escala &e,
                    int columnas, const char *color)
{
    std::vector<char> arriba(static_cast<std::size_t>(columnas));
    std::vector<char> abajo(arriba.size());
    for (const Tramo &t : tramos) {
        arriba[static_cast<std::size_t>(t.columna)] |= t.mayor > v.y.mayor;
        abajo[static_cast<std::size_t>(t.columna)] |= t.menor < v.y.menor;
    }
    const Disposicion &d = e.d();
    const double tamano = std::max(7.0, d.letra * 0.7);
    std::string s;
    const auto marca = [&](const std::vector<char> &fuera, double punta, double base) {
        for (std::size_t c = 0; c < fuera.size(); c++) {
            if (!fuera[c])
                continue;
            const std::size_t inicio = c;
            while (c + 1 < fuera.size() && fuera[c + 1])
                c++;
            const double x = e.x_de_muestra((inicio + c + 1) * muestras_por_columna / 2);
            s += triangulo(x, punta, base, tamano / 2, color);
        }
    };
    marca(arriba, d.arriba + 1, d.arriba + 1 + tamano);
    marca(abajo, d.abajo - 1, d.abajo - 1 - tamano);
    return s;
}

// s cut to fit ancho pixels, the cut marked.
std::string recorta(const std::string &s, double ancho, double letra)
{
    if (ancho_de_texto(s, letra) <= ancho)
        return s;
    std::string r = s;
    while (!r.empty() && ancho_de_texto(r + "...", letra) > ancho)
        r.pop_back();
    return r + "...";
}

// The line above the area: "f(x) = " and the formula for one curve, cut to
// the width of the picture; for several, a sample of each curve's colour
// before its formula, packed from the left, the longest formulas cut
// short while they do not fit. The whole formulas are in the <title>
// element.
std::string titulo(const std::vector<std::string> &formulas, const Disposicion &d, int ancho)
{
    const double f = d.letra;
    const double base = d.arriba - 1.0 * f;
    double espacio = ancho - d.izquierda - borde * f;
    if (formulas.size() == 1)
        return texto(d.izquierda, base, "start", recorta("f(x) = " + formulas[0], espacio, f),
                     "legend");
    double muestra = 2 * f, separacion = 1.5 * f; // a sample and its gap; between entries
    std::vector<std::string> textos = formulas;
    const auto total = [&] {
        double t = -separacion;
        for (const std::string &s : textos)
            t += muestra + ancho_de_texto(s, f) + separacion;
        return t;
    };
    if (total() > espacio) { // closer together before any formula is cut
        muestra = 1.5 * f;
        separacion = 0.8 * f;
    }
    while (total() > espacio) {
        auto mas_largo = std::max_element(textos.begin(), textos.end(),
                                          [&](const std::string &a, const std::string &b) {
                                              return ancho_de_texto(a, f) < ancho_de_texto(b, f);
                                          });
        if (mas_largo->size() <= 4)
            break;
        *mas_largo = recorta(*mas_largo, ancho_de_texto(*mas_largo, f) - f / 2, f);
    }
    double x = d.izquierda;
    if (total() > espacio) { // from the picture's left edge, over the y labels' column
        x = borde * f;
        espacio = ancho - 2 * borde * f;
    }
    std::string s;
    for (std::size_t k = 0; k < textos.size(); k++) {
        s += "<line class=\"legend-sample\" x1=\"" + px(x) + "\" y1=\"" + px(base - 0.35 * f) +
             "\" x2=\"" + px(x + muestra - 0.5 * f) + "\" y2=\"" + px(base - 0.35 * f) +
             "\" stroke=\"" + colores[k] + "\" stroke-width=\"" + px(std::max(2.0, f / 5)) +
             "\"/>\n";
        s += texto(x + muestra, base, "start", textos[k], "legend");
        x += muestra + ancho_de_texto(textos[k], f) + separacion;
    }
    return s;
}

std::string titulo_completo(const std::vector<std::string> &formulas)
{
    std::string s;
    for (std::size_t k = 0; k < formulas.size(); k++)
        s += (k ? ", " : "") + std::string(formulas.size() == 1 ? "f(x) = " : "") + formulas[k];
    return escapa(s);
}

} // namespace

double tamano_de_letra(int ancho_px, int alto_px)
{
    const double escala = std::min(ancho_px / 640.0, alto_px / 384.0);
    return std::round(std::clamp(11 * escala, 9.0, 48.0) * 4) / 4;
}

double ancho_de_texto(const std::string &s, double letra)
{
    double em = 0;
    for (std::size_t i = 0; i < s.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        if (c >= '0' && c <= '9')
            em += 0.636;
        else if (c == '.' || c == ',' || c == ' ' || c == 'i' || c == 'l')
            em += 0.318;
        else if (c == '-' || c == '(' || c == ')')
            em += 0.39;
        else if (c == '+' || c == '=' || c == '*' || c == '^' || c == '<' || c == '>')
            em += 0.838;
        else if (c < 0x80)
            em += 0.64; // most letters are narrower
        else if (s.compare(i, 3, "×") == 0 || s.compare(i, 3, "−") == 0)
            em += 0.838;
        else
            em += 0.5; // the superscript digits and sign
    }
    return em * letra * 1.04;
}

Pixeles area_svg(int ancho, int alto)
{
    const int w = ancho * pixeles_por_celda_ancho;
    const int h = alto * pixeles_por_celda_alto;
    const double f = tamano_de_letra(w, h);
    // The width as a margin for labels of about seven digits leaves it.
    const double izquierda = std::round(ancho_de_texto("-0.0000", f) + (borde + marca + hueco) * f);
    const int columnas = static_cast<int>(w - izquierda - std::round(margen_derecho * f));
    const int filas =
        static_cast<int>(h - std::round(margen_superior * f) - std::round(margen_inferior * f));
    return {std::max(columnas, 1), std::max(filas, 1)};
}

std::string dibuja_svg(const std::vector<std::vector<Tramo>> &curvas, const Ventana &v, int ancho,
                       int alto, const std::vector<std::string> &formulas)
{
    const int w = ancho * pixeles_por_celda_ancho;
    const int h = alto * pixeles_por_celda_alto;
    const Disposicion d = dispone(v, w, h);
    const int columnas = area_svg(ancho, alto).columnas;
    const Escala e(v, d, columnas);
    const std::string area = "x=\"" + px(d.izquierda) + "\" y=\"" + px(d.arriba) + "\" width=\"" +
                             px(d.derecha - d.izquierda) + "\" height=\"" + px(d.abajo - d.arriba) +
                             "\"";
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " +
                    std::to_string(w) + " " + std::to_string(h) +
                    "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" +
                    px(d.letra) + "\">\n<title>" + titulo_completo(formulas) +
                    "</title>\n"
                    "<defs><clipPath id=\"area\"><rect " +
                    area +
                    "/></clipPath></defs>\n"
                    "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" +
                    ejes(v, e) + "<rect id=\"plot\" " + area +
                    " fill=\"none\" stroke=\"#404040\"/>\n";
    for (std::size_t k = 0; k < curvas.size(); k++)
        s += curva(curvas[k], e, static_cast<int>(k));
    for (std::size_t k = 0; k < curvas.size(); k++)
        s += salidas(curvas[k], v, e, columnas, colores[k]);
    return s + titulo(formulas, d, w) + "</svg>\n";
}
