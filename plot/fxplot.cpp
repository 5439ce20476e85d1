// fxplot: draws the curves of formulas in x in the terminal, or writes them
// as an SVG, PNG or PDF picture.
#include "compila.h"
#include "escribe_cairo.h"
#include "funcion.h"
#include "grafico.h"
#include "informe.h"
#include "linea.h"
#include "muestreo.h"
#include "opciones.h"
#include "rango.h"
#include "salida.h"
#include "svg.h"
#include "terminal.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The text of a formula, of any length: the argument or, for "-", the
// first line of standard input, asked for when that is a terminal.
std::string lee_formula(const std::string &argumento)
{
    if (argumento != "-")
        return argumento;
    if (isatty(STDIN_FILENO))
        std::fputs("fxplot: enter f(x): ", stderr);
    return lee_linea_entera(stdin);
}

// fxcalc's blocks on standard error, the first line marked as fxplot's.
void informa(const std::string &formula, const std::vector<Error> &errores)
{
    const Seleccion s = elige_errores(errores);
    std::fputs("fxplot: ", stderr);
    for (const Error &e : s.errores)
        escribe_informe(stderr, e.mensaje.c_str(), formula.c_str(), e.posicion);
    if (s.mas > 0)
        std::fprintf(stderr, "fxplot: %d more position%s with errors\n", s.mas,
                     s.mas == 1 ? "" : "s");
}

struct Tamano {
    int ancho;
    int alto;
};

// The picture's size: the options', else the terminal's with a line left
// for the prompt that follows; 80x24 for a picture file or when standard
// output is no terminal. A terminal narrower than the picture would wrap
// its lines: then the text of what is wrong.
std::string tamano(const Opciones &o, Tamano &t)
{
    t = {o.ancho.value_or(80), o.alto.value_or(24)};
    winsize w{};
    if (o.salida || !isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0 ||
        w.ws_col == 0 || w.ws_row == 0)
        return "";
    const int columnas = w.ws_col;
    const int lineas = w.ws_row - 1;
    if (o.ancho && *o.ancho > columnas)
        return "--width " + std::to_string(*o.ancho) + " is wider than the terminal, " +
               std::to_string(columnas) + " columns";
    if (!o.ancho && columnas < celdas_minimas_ancho)
        return "the terminal is " + std::to_string(columnas) + " columns wide; a picture needs " +
               std::to_string(celdas_minimas_ancho) + " (or write it with --output)";
    if (!o.alto && lineas < celdas_minimas_alto)
        return "the terminal is " + std::to_string(w.ws_row) + " lines high; a picture needs " +
               std::to_string(celdas_minimas_alto + 1) + " (or set --height)";
    t = {o.ancho.value_or(std::min(columnas, celdas_maximas)),
         o.alto.value_or(std::min(lineas, celdas_maximas))};
    return "";
}

struct Curvas {
    std::vector<Muestreo> muestreos;
    Ventana v;
    std::vector<std::size_t> cortadas;      // the curves the automatic range cuts short
    std::vector<std::size_t> sin_positivos; // under --logy, those with values not above 0
};

// The curve of formula k as the window's axes see it.
Curva curva(function_handle f, const Ventana &v) { return {f, v.eje_x, v.eje_y}; }

// Under a log y axis, the samples' values as coordinates, those not above 0
// left out; whether some finite value was.
bool a_logaritmo(std::vector<double> &y)
{
    bool alguno = false;
    for (double &v : y) {
        alguno = alguno || (std::isfinite(v) && v <= 0);
        v = v > 0 ? std::log10(v) : NAN;
    }
    return alguno;
}

// Values near the largest doubles are scaled down on the y axis, exactly,
// so that the range and the drawing never meet an infinite difference.
void escala_y(Curvas &c)
{
    double mayor = 0;
    for (const Muestreo &m : c.muestreos)
        for (double y : m.y)
            if (std::isfinite(y))
                mayor = std::max(mayor, std::fabs(y));
    c.v.eje_y.potencia = potencia_para(mayor);
    if (c.v.eje_y.potencia != 0)
        for (Muestreo &m : c.muestreos)
            for (double &y : m.y)
                y = std::ldexp(y, -c.v.eje_y.potencia);
}

// Samples every formula on so many columns, and the y range over them all:
// the robust range where any of them has a pole.
Curvas muestrea_todas(const std::vector<function_handle> &fs, const Opciones &o, int columnas)
{
    Curvas c;
    c.v.eje_x.log = o.logx;
    c.v.desde = c.v.eje_x.coordenada(o.desde);
    c.v.hasta = c.v.eje_x.coordenada(o.hasta);
    for (std::size_t k = 0; k < fs.size(); k++) {
        c.muestreos.push_back(muestrea(curva(fs[k], c.v), c.v.desde, c.v.hasta, columnas));
        if (o.logy && a_logaritmo(c.muestreos.back().y))
            c.sin_positivos.push_back(k);
    }
    c.v.eje_y.log = o.logy;
    if (!o.logy)
        escala_y(c);
    std::vector<Serie> series;
    for (std::size_t k = 0; k < fs.size(); k++)
        series.push_back({c.muestreos[k].y, o.ymin && o.ymax
                                                ? Polos{false, false}
                                                : polos(curva(fs[k], c.v), c.muestreos[k])});
    const auto coordenada = [&](std::optional<double> y) {
        return y ? std::optional(c.v.eje_y.coordenada(*y)) : std::nullopt;
    };
    const Eleccion e = rango_y(series, coordenada(o.ymin), coordenada(o.ymax));
    // The margins may reach past the largest double, whose label would be
    // no number.
    const double tope = c.v.eje_y.coordenada(DBL_MAX);
    const double suelo = o.logy ? std::log10(DBL_TRUE_MIN) : -tope;
    c.v.y = {std::max(e.y.menor, suelo), std::min(e.y.mayor, tope)};
    c.cortadas = e.cortadas;
    return c;
}

// The pieces of every curve, no leap below one dot or pixel, filas of them.
void corta(Curvas &c, std::vector<std::vector<Tramo>> &tramos_de,
           const std::vector<function_handle> &fs, int filas)
{
    const double salto_visible = (c.v.y.mayor - c.v.y.menor) / filas;
    for (std::size_t k = 0; k < fs.size(); k++)
        tramos_de.push_back(tramos(curva(fs[k], c.v), c.muestreos[k], salto_visible));
}

// The frame and its sampling: the frame's margin takes the y labels, which
// come from the range, which comes from the sampling over the frame's width.
// Labels wider than the least margin sample again, for a narrower area.
Curvas curvas_de_terminal(const std::vector<function_handle> &fs, const Opciones &o, Tamano t,
                          const Textos &textos, bool ascii, Marco &m)
{
    int etiquetas = 0;
    Curvas c;
    for (int vuelta = 0; vuelta < 3; vuelta++) {
        m = marco_terminal(t.ancho, t.alto, textos, etiquetas);
        c = muestrea_todas(fs, o, area_terminal(m, ascii).columnas);
        const int ancho = ancho_de(etiquetas_y(c.v.y, c.v.eje_y, std::max(m.filas, 1), ascii));
        if (marco_terminal(t.ancho, t.alto, textos, ancho).margen <= m.margen)
            break;
        etiquetas = std::max(etiquetas, ancho);
    }
    return c;
}

std::string lista(const std::vector<std::size_t> &k, const std::vector<std::string> &formulas)
{
    std::string s;
    for (std::size_t i = 0; i < k.size(); i++)
        s += (i == 0 ? "" : i + 1 == k.size() ? " and " : ", ") + formulas[k[i]];
    return s;
}

// Names each formula that has no value to draw over the x range, finite or,
// under --logy, above 0; true when some has none. Notes the curves the
// range cuts short, and those --logy leaves values of out.
bool sin_valores(const Curvas &c, const Opciones &o, const std::vector<std::string> &formulas)
{
    bool alguna = false;
    for (std::size_t k = 0; k < formulas.size(); k++) {
        const std::vector<double> &y = c.muestreos[k].y;
        if (std::none_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); })) {
            std::fprintf(stderr, "fxplot: %s has no %s value for x from %.17g to %.17g\n",
                         formulas[k].c_str(), o.logy ? "finite positive" : "finite", o.desde,
                         o.hasta);
            alguna = true;
        }
    }
    if (alguna)
        return true;
    if (!c.sin_positivos.empty())
        std::fprintf(stderr, "fxplot: --logy leaves out the values of %s that are not above 0\n",
                     lista(c.sin_positivos, formulas).c_str());
    if (!c.cortadas.empty())
        std::fprintf(stderr,
                     "fxplot: the y range cuts %s short, or the curves with poles would have "
                     "under a twelfth of the height; --ymin and --ymax set it\n",
                     lista(c.cortadas, formulas).c_str());
    return false;
}

int usa_mal(const std::string &error)
{
    std::fprintf(stderr, "fxplot: %s\n%s", error.c_str(), texto_de_uso);
    return 2;
}

// Whether the locale's character set is UTF-8, where braille can be shown.
bool en_utf8()
{
    std::setlocale(LC_CTYPE, ""); // the character set only: numbers keep their point
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool con_color(Color c)
{
    if (c != Color::automatico)
        return c == Color::siempre;
    const char *no_color = std::getenv("NO_COLOR");
    return isatty(STDOUT_FILENO) && (no_color == nullptr || *no_color == '\0');
}

bool en_blanco(const std::string &t) { return t.find_first_not_of(" \t") == std::string::npos; }

// Compiles every formula; false, after showing their errors, when any has
// one or is empty.
bool compila_todas(const Opciones &o, const std::vector<std::string> &textos,
                   std::vector<function_handle> &fs)
{
    bool bien = true;
    for (std::size_t k = 0; k < textos.size(); k++) {
        const std::string &t = textos[k];
        if (en_blanco(t)) {
            if (textos.size() == 1)
                std::fputs("fxplot: empty formula\n", stderr);
            else
                std::fprintf(stderr, "fxplot: empty formula (formula %zu of %zu)\n", k + 1,
                             textos.size());
            bien = false;
            continue;
        }
        Compilada c = compila(t, o.constantes);
        fs.push_back(c.f);
        if (!c.errores.empty()) {
            informa(t, c.errores);
            bien = false;
        }
    }
    return bien;
}

// The size the picture's texts leave no room in, said as its option, or as
// the terminal's.
std::string alto_sin_sitio(const Opciones &o, int alto, const std::string &que)
{
    const std::string tamano =
        o.alto     ? "--height " + std::to_string(alto)
        : o.salida ? "a picture " + std::to_string(alto) + " cells high"
                   : "the " + std::to_string(alto) + " lines the terminal leaves the picture";
    return tamano + " leave" + (o.alto ? "s" : "") + " no room for the curves after " + que;
}

void reporta_escritura(const std::string &destino)
{
    std::fprintf(stderr, "fxplot: cannot write %s: %s\n",
                 destino == "-" ? "to standard output" : destino.c_str(), std::strerror(errno));
}

// The picture in a file, or on standard output for "-".
int a_archivo(const Opciones &o, const std::vector<function_handle> &fs, const Textos &textos,
              Tamano t)
{
    if (const std::string que = sin_sitio_grafico(t.ancho, t.alto, textos); !que.empty()) {
        std::fprintf(stderr, "fxplot: %s\n", alto_sin_sitio(o, t.alto, que).c_str());
        return 2;
    }
    const Pixeles area = area_grafico(t.ancho, t.alto, textos);
    Curvas c = muestrea_todas(fs, o, area.columnas);
    if (sin_valores(c, o, textos.formulas))
        return 1;
    std::vector<std::vector<Tramo>> tramos_de;
    corta(c, tramos_de, fs, area.filas);
    const Lamina l = lamina(tramos_de, c.v, t.ancho, t.alto, textos);
    const bool escrito = o.formato == Formato::svg ? escribe_archivo(escribe_svg(l), *o.salida)
                                                   : escribe_cairo(l, o.formato, *o.salida);
    if (!escrito) {
        reporta_escritura(*o.salida);
        return 1;
    }
    return 0;
}

int dibuja(const Opciones &o, const std::vector<std::string> &formulas,
           const std::vector<function_handle> &fs)
{
    Tamano t{};
    if (const std::string e = tamano(o, t); !e.empty()) {
        std::fprintf(stderr, "fxplot: %s\n", e.c_str());
        return 2;
    }
    const Textos textos{formulas, o.titulo, o.etiqueta_x, o.etiqueta_y};
    if (o.salida)
        return a_archivo(o, fs, textos, t);
    const Estilo e{o.ascii || !en_utf8(), con_color(o.color)};
    if (const std::string que = sin_sitio(marco_terminal(t.ancho, t.alto, textos, 0));
        !que.empty()) {
        std::fprintf(stderr, "fxplot: %s\n", alto_sin_sitio(o, t.alto, que).c_str());
        return 2;
    }
    Marco m{};
    Curvas c = curvas_de_terminal(fs, o, t, textos, e.ascii, m);
    if (const std::string que = sin_sitio(m); !que.empty()) {
        std::fprintf(stderr, "fxplot: %s\n", alto_sin_sitio(o, t.alto, que).c_str());
        return 2;
    }
    if (sin_valores(c, o, formulas))
        return 1;
    std::vector<std::vector<Tramo>> tramos_de;
    corta(c, tramos_de, fs, area_terminal(m, e.ascii).filas);
    if (!escribe_archivo(dibuja_terminal(tramos_de, c.v, m, t.ancho, e, textos), "-")) {
        reporta_escritura("-");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Lectura l = lee_opciones(argc, argv);
    if (l.orden == Orden::error)
        return usa_mal(l.error);
    if (l.orden != Orden::dibujar) {
        std::fputs(l.orden == Orden::ayuda ? texto_de_uso : "fxplot " FXPLOT_VERSION "\n", stdout);
        return 0;
    }
    Opciones &o = l.opciones;
    for (const std::string &nota : ajusta_logaritmicas(o))
        std::fprintf(stderr, "fxplot: %s\n", nota.c_str());
    std::vector<std::string> textos;
    for (const std::string &argumento : o.formulas)
        textos.push_back(lee_formula(argumento));
    std::vector<function_handle> fs;
    const int estado = compila_todas(o, textos, fs) ? dibuja(o, textos, fs) : 255;
    for (function_handle f : fs)
        function_destroy(f);
    return estado;
}
