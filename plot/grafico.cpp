#include "grafico.h"

#include "marcas.h"
#include "numero.h"

#include <algorithm>
#include <cmath>

namespace {

// The room around the plotting area, in sizes of the text: above, a line
// for each of the title and the legend; below, the tick marks and their
// labels and a line for the x axis's label; left, the y labels and a line
// for the y axis's label, turned.
constexpr double margen_superior = 1.2;
constexpr double margen_inferior = 2.4;
constexpr double margen_derecho = 1.2;
constexpr double linea_de_texto = 1.4;
constexpr double borde = 0.5;            // between a label and the picture's edge
constexpr double marca = 0.4;            // a tick mark's length
constexpr double hueco = 0.4;            // between a tick mark and its label
constexpr double altura_de_cifra = 0.73; // the height of a digit over its baseline
constexpr double ascenso = 0.93;         // of the tallest letters over the baseline
// The distance between tick labels: at least this much more than half of
// the two widths across, and vertically a whole spacing of this many sizes.
constexpr double separacion_x = 1.0;
constexpr double separacion_y = 2.5;
constexpr double area_minima = pixeles_por_celda_alto; // the height of one cell

// The curves' colours, by their order; a triangle in each's colour marks
// where it leaves the y range.
constexpr Rgb colores[] = {{0x1f, 0x5f, 0xbf}, {0xd6, 0x27, 0x28}, {0x2c, 0xa0, 0x2c},
                           {0x94, 0x67, 0xbd}, {0xff, 0x7f, 0x0e}, {0x17, 0xbe, 0xcf},
                           {0x8c, 0x56, 0x4b}, {0xe3, 0x77, 0xc2}};
constexpr Rgb blanco{0xff, 0xff, 0xff};
constexpr Rgb rejilla{0xe4, 0xe4, 0xe4};
constexpr Rgb oscuro{0x40, 0x40, 0x40};
constexpr Rgb gris{0x80, 0x80, 0x80};

// The lines of text above the plotting area.
int lineas_arriba(const Textos &t) { return (t.titulo.empty() ? 0 : 1) + (con_leyenda(t) ? 1 : 0); }

struct Vertical {
    double arriba, abajo; // the plotting area's top and bottom edges
};

Vertical vertical(int alto_px, double f, const Textos &t)
{
    const double arriba = std::round((margen_superior + linea_de_texto * lineas_arriba(t)) * f);
    const double abajo =
        std::round((margen_inferior + (t.etiqueta_x.empty() ? 0 : linea_de_texto)) * f);
    return {arriba, alto_px - abajo};
}

// The room the y axis's turned label takes left of the y labels.
double para_etiqueta_y(const Textos &t, double f)
{
    return t.etiqueta_y.empty() ? 0 : linea_de_texto * f;
}

struct Marcas {
    std::vector<double> valores;
    std::vector<std::string> textos;
};

// Where everything goes: the plotting area inside the picture, the size of
// the text and the ticks of both axes.
struct Disposicion {
    double letra;
    double izquierda, derecha, arriba, abajo; // the plotting area's edges
    Marcas en_x, en_y;
};

double a_pixel(double valor, double desde, double hasta, double inicio, double fin)
{
    return inicio + (valor - desde) / (hasta - desde) * (fin - inicio);
}

// The x ticks, as many as keep their labels apart, for the area from
// izquierda to derecha.
Marcas marcas_en_x(const Ventana &v, double izquierda, double derecha, double letra)
{
    Marcas m;
    const auto caben = [&](const std::vector<double> &valores) {
        const std::vector<std::string> textos = etiquetas_svg(valores);
        for (std::size_t k = 1; k < valores.size(); k++) {
            const double antes =
                a_pixel(v.eje_x.coordenada(valores[k - 1]), v.desde, v.hasta, izquierda, derecha);
            const double ahora =
                a_pixel(v.eje_x.coordenada(valores[k]), v.desde, v.hasta, izquierda, derecha);
            if (ahora - antes <
                (ancho_de_texto(textos[k], letra) + ancho_de_texto(textos[k - 1], letra)) / 2 +
                    separacion_x * letra)
                return false;
        }
        return true;
    };
    m.valores = marcas(v.desde, v.hasta, v.eje_x,
                       std::max(1, static_cast<int>((derecha - izquierda) / (5 * letra))), caben);
    m.textos = etiquetas_svg(m.valores);
    return m;
}

// The y ticks, a spacing of separacion_y sizes of the text apart at least.
Marcas marcas_en_y(const Ventana &v, double arriba, double abajo, double letra)
{
    Marcas m;
    const double espacio = separacion_y * letra;
    const auto y = [&](double valor) {
        return a_pixel(v.eje_y.coordenada(valor), v.y.menor, v.y.mayor, abajo, arriba);
    };
    const auto caben = [&](const std::vector<double> &valores) {
        for (std::size_t k = 1; k < valores.size(); k++)
            if (y(valores[k - 1]) - y(valores[k]) < espacio * (1 - 1e-9))
                return false;
        return true;
    };
    m.valores = marcas(v.y.menor, v.y.mayor, v.eje_y,
                       std::max(1, static_cast<int>((abajo - arriba) / espacio)), caben);
    m.textos = etiquetas_svg(m.valores);
    return m;
}

// How far the x labels stand out of the picture, less the room kept at its
// edges, on the left and on the right.
std::pair<double, double> salientes(const Disposicion &d, const Ventana &v, int ancho)
{
    double izquierda = 0, derecha = 0;
    for (std::size_t k = 0; k < d.en_x.valores.size(); k++) {
        const double x = a_pixel(v.eje_x.coordenada(d.en_x.valores[k]), v.desde, v.hasta,
                                 d.izquierda, d.derecha);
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
        const double x = a_pixel(v.eje_x.coordenada(d.en_x.valores[k]), v.desde, v.hasta,
                                 d.izquierda, d.derecha);
        const double mitad = ancho_de_texto(d.en_x.textos[k], d.letra) / 2;
        if (x - mitad >= 0 && x + mitad <= ancho) {
            dentro.valores.push_back(d.en_x.valores[k]);
            dentro.textos.push_back(d.en_x.textos[k]);
        }
    }
    d.en_x = dentro;
}

Disposicion dispone(const Ventana &v, int ancho, int alto, const Textos &t)
{
    Disposicion d;
    d.letra = tamano_de_letra(ancho, alto);
    const Vertical en_alto = vertical(alto, d.letra, t);
    d.arriba = en_alto.arriba;
    d.abajo = en_alto.abajo;
    d.en_y = marcas_en_y(v, d.arriba, d.abajo, d.letra);
    double etiquetas = 0;
    for (const std::string &s : d.en_y.textos)
        etiquetas = std::max(etiquetas, ancho_de_texto(s, d.letra));
    d.izquierda =
        std::round(etiquetas + (borde + marca + hueco) * d.letra + para_etiqueta_y(t, d.letra));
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
    double x(double coordenada) const
    {
        return a_pixel(coordenada, v_.desde, v_.hasta, d_.izquierda, d_.derecha);
    }
    // Values far outside are brought to just beyond the border, where the
    // clipping hides them, so that no coordinate is huge.
    double y(double coordenada) const
    {
        const double t = a_pixel(coordenada, v_.y.mayor, v_.y.menor, d_.arriba, d_.abajo);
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

// The grid, tick marks and labels of both axes, and the lines x = 0, y = 0.
void ejes(const Ventana &v, const Escala &e, std::vector<Primitiva> &p)
{
    const Disposicion &d = e.d();
    const double f = d.letra;
    for (std::size_t k = 0; k < d.en_x.valores.size(); k++) {
        const double x = e.x(v.eje_x.coordenada(d.en_x.valores[k]));
        p.push_back(Segmento{{x, d.arriba}, {x, d.abajo}, rejilla, ""});
        p.push_back(Segmento{{x, d.abajo}, {x, d.abajo + marca * f}, oscuro, ""});
        p.push_back(Texto{{x, d.abajo + (marca + hueco + altura_de_cifra) * f},
                          d.en_x.textos[k],
                          Texto::medio,
                          "tick-x"});
    }
    for (std::size_t k = 0; k < d.en_y.valores.size(); k++) {
        const double y = e.y(v.eje_y.coordenada(d.en_y.valores[k]));
        p.push_back(Segmento{{d.izquierda, y}, {d.derecha, y}, rejilla, ""});
        p.push_back(Segmento{{d.izquierda - marca * f, y}, {d.izquierda, y}, oscuro, ""});
        p.push_back(Texto{{d.izquierda - (marca + hueco) * f, y + altura_de_cifra / 2 * f},
                          d.en_y.textos[k],
                          Texto::fin,
                          "tick-y"});
    }
    if (!v.eje_x.log && v.desde <= 0 && 0 <= v.hasta)
        p.push_back(Segmento{{e.x(0), d.arriba}, {e.x(0), d.abajo}, gris, ""});
    if (!v.eje_y.log && v.y.menor <= 0 && 0 <= v.y.mayor)
        p.push_back(Segmento{{d.izquierda, e.y(0)}, {d.derecha, e.y(0)}, gris, ""});
}

// The polylines of a curve: one for each stretch of joined samples. Inside
// a column a piece runs from its first value through its extremes to its
// last, so that a band of oscillation fills the column. Points that round
// to the same hundredth of a pixel as the one before are left out.
class Partes {
  public:
    void mueve(Punto p) { partes_.push_back({p}); }
    void sigue(Punto p)
    {
        const Punto &u = partes_.back().back();
        if (std::round(u.x * 100) != std::round(p.x * 100) ||
            std::round(u.y * 100) != std::round(p.y * 100))
            partes_.back().push_back(p);
    }
    std::vector<std::vector<Punto>> &partes() { return partes_; }

  private:
    std::vector<std::vector<Punto>> partes_;
};

Trazo curva(const std::vector<Tramo> &tramos, const Escala &e, int k)
{
    Partes t;
    const Tramo *anterior = nullptr;
    for (const Tramo &p : tramos) {
        if (anterior == nullptr || anterior->hasta != p.desde)
            t.mueve({e.x_de_muestra(p.desde), e.y(p.primero)});
        const bool menor_antes = std::fabs(p.menor - p.primero) <= std::fabs(p.mayor - p.primero);
        const double medio = e.x_de_muestra(p.desde + (p.hasta - p.desde) / 2);
        for (double extremo : {menor_antes ? p.menor : p.mayor, menor_antes ? p.mayor : p.menor})
            if (extremo != p.primero && extremo != p.ultimo)
                t.sigue({medio, e.y(extremo)});
        t.sigue({e.x_de_muestra(p.hasta), e.y(p.ultimo)});
        anterior = &p;
    }
    return Trazo{std::move(t.partes()), colores[k], std::max(1.5, e.d().letra / 7),
                 "curve" + std::to_string(k + 1)};
}

// A small triangle at the border over each run of columns where the curve
// goes beyond the y range.
void salidas(const std::vector<Tramo> &tramos, const Ventana &v, const Escala &e, int columnas,
             Rgb color, std::vector<Primitiva> &p)
{
    std::vector<char> arriba(static_cast<std::size_t>(columnas));
    std::vector<char> abajo(arriba.size());
    for (const Tramo &t : tramos) {
        arriba[static_cast<std::size_t>(t.columna)] |= t.mayor > v.y.mayor;
        abajo[static_cast<std::size_t>(t.columna)] |= t.menor < v.y.menor;
    }
    const Disposicion &d = e.d();
    const double lado = std::max(7.0, d.letra * 0.7);
    const auto marca = [&](const std::vector<char> &fuera, double punta, double base) {
        for (std::size_t c = 0; c < fuera.size(); c++) {
            if (!fuera[c])
                continue;
            const std::size_t inicio = c;
            while (c + 1 < fuera.size() && fuera[c + 1])
                c++;
            const double x = e.x_de_muestra((inicio + c + 1) * muestras_por_columna / 2);
            p.push_back(
                Poligono{{{x - lado / 2, base}, {x + lado / 2, base}, {x, punta}}, color, "out"});
        }
    };
    marca(arriba, d.arriba + 1, d.arriba + 1 + lado);
    marca(abajo, d.abajo - 1, d.abajo - 1 - lado);
}

// s cut to fit ancho pixels, the cut marked.
std::string recorta(const std::string &s, double ancho, double letra)
{
    if (ancho_de_texto(s, letra) <= ancho)
        return s;
    std::string r = s;
    while (!r.empty() && ancho_de_texto(r + "...", letra) > ancho) {
        r.pop_back();
        while (!r.empty() && (static_cast<unsigned char>(r.back()) & 0xC0) == 0x80)
            r.pop_back(); // never half a character
        if (!r.empty() && static_cast<unsigned char>(r.back()) >= 0xC0)
            r.pop_back();
    }
    return r + "...";
}

// The legend on the line above the area: a sample of each curve's colour
// before its formula, packed from the left, the longest formulas cut short
// while they do not fit.
void leyenda(const std::vector<std::string> &formulas, const Disposicion &d, int ancho,
             std::vector<Primitiva> &p)
{
    const double f = d.letra;
    const double base = d.arriba - 1.0 * f;
    double espacio = ancho - d.izquierda - borde * f;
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
    for (std::size_t k = 0; k < textos.size(); k++) {
        const double y = base - 0.35 * f;
        p.push_back(Segmento{
            {x, y}, {x + muestra - 0.5 * f, y}, colores[k], "legend-sample", std::max(2.0, f / 5)});
        p.push_back(Texto{{x + muestra, base}, textos[k], Texto::inicio, "legend"});
        x += muestra + ancho_de_texto(textos[k], f) + separacion;
    }
}

// A text centred over desde..hasta, or over the whole picture where it is
// wider, cut short where wider still.
Texto centrado(const std::string &s, double desde, double hasta, double y, double ancho, double f,
               const char *clase)
{
    const std::string t = recorta(s, ancho - 2 * borde * f, f);
    const double w = ancho_de_texto(t, f);
    const double x = w <= hasta - desde ? (desde + hasta) / 2 : ancho / 2;
    return Texto{{x, y}, t, Texto::medio, clase};
}

// The title, and the axes' labels: x under the x labels, y turned left of
// the y labels.
void rotulos(const Textos &t, const Disposicion &d, int ancho, std::vector<Primitiva> &p)
{
    const double f = d.letra;
    if (!t.titulo.empty()) {
        const double base = d.arriba - (1.0 + (con_leyenda(t) ? linea_de_texto : 0)) * f;
        p.push_back(centrado(t.titulo, d.izquierda, d.derecha, base, ancho, f, "title"));
    }
    if (!t.etiqueta_x.empty()) {
        const double base = d.abajo + (marca + hueco + altura_de_cifra + linea_de_texto) * f;
        p.push_back(centrado(t.etiqueta_x, d.izquierda, d.derecha, base, ancho, f, "xlabel"));
    }
    if (!t.etiqueta_y.empty()) {
        const double alto = d.abajo - d.arriba;
        Texto y{{(borde + ascenso) * f, d.arriba + alto / 2},
                recorta(t.etiqueta_y, alto, f),
                Texto::medio,
                "ylabel",
                -90};
        p.push_back(y);
    }
}

std::string titulo_completo(const Textos &t)
{
    if (!t.titulo.empty())
        return t.titulo;
    std::string s;
    for (std::size_t k = 0; k < t.formulas.size(); k++)
        s += (k ? ", " : "") + std::string(t.formulas.size() == 1 ? "f(x) = " : "") + t.formulas[k];
    return s;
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

Pixeles area_grafico(int ancho, int alto, const Textos &t)
{
    const int w = ancho * pixeles_por_celda_ancho;
    const int h = alto * pixeles_por_celda_alto;
    const double f = tamano_de_letra(w, h);
    // The width as a margin for labels of about seven digits leaves it.
    const double izquierda = std::round(ancho_de_texto("-0.0000", f) + (borde + marca + hueco) * f +
                                        para_etiqueta_y(t, f));
    const int columnas = static_cast<int>(w - izquierda - std::round(margen_derecho * f));
    const Vertical v = vertical(h, f, t);
    return {std::max(columnas, 1), std::max(static_cast<int>(v.abajo - v.arriba), 1)};
}

std::string sin_sitio_grafico(int ancho, int alto, const Textos &t)
{
    const int h = alto * pixeles_por_celda_alto;
    const Vertical v = vertical(h, tamano_de_letra(ancho * pixeles_por_celda_ancho, h), t);
    if (v.abajo - v.arriba >= area_minima)
        return "";
    std::string s = t.titulo.empty() ? "" : "the title, ";
    if (con_leyenda(t))
        s += "the legend, ";
    if (!t.etiqueta_x.empty())
        s += "the x axis's label, ";
    return s + "the x labels and the margins";
}

Lamina lamina(const std::vector<std::vector<Tramo>> &curvas, const Ventana &v, int ancho, int alto,
              const Textos &t)
{
    const int w = ancho * pixeles_por_celda_ancho;
    const int h = alto * pixeles_por_celda_alto;
    const Disposicion d = dispone(v, w, h, t);
    const int columnas = area_grafico(ancho, alto, t).columnas;
    const Escala e(v, d, columnas);
    Lamina l{
        w,
        h,
        d.letra,
        titulo_completo(t),
        {d.izquierda, d.arriba, d.derecha - d.izquierda, d.abajo - d.arriba, oscuro, false, "plot"},
        {}};
    std::vector<Primitiva> &p = l.primitivas;
    p.push_back(Rectangulo{0, 0, static_cast<double>(w), static_cast<double>(h), blanco, true, ""});
    ejes(v, e, p);
    p.push_back(l.area);
    for (std::size_t k = 0; k < curvas.size(); k++)
        p.push_back(curva(curvas[k], e, static_cast<int>(k)));
    for (std::size_t k = 0; k < curvas.size(); k++)
        salidas(curvas[k], v, e, columnas, colores[k], p);
    if (con_leyenda(t))
        leyenda(t.formulas, d, w, p);
    rotulos(t, d, w, p);
    return l;
}
