// fxplot: draws the curves of formulas in x in the terminal, or writes them
// as an SVG picture.
#include "compila.h"
#include "funcion.h"
#include "informe.h"
#include "linea.h"
#include "muestreo.h"
#include "opciones.h"
#include "rango.h"
#include "svg.h"
#include "terminal.h"

#include <algorithm>
#include <cerrno>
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

constexpr int largo_maximo = 1023; // the library's limit for a formula

// The text of a formula: the argument or, for "-", the first line of
// standard input, asked for as fxcalc asks when that is a terminal; nothing
// when the text is too long for the library.
std::optional<std::string> lee_formula(const std::string &argumento)
{
    if (argumento != "-")
        return argumento.size() > largo_maximo ? std::nullopt : std::optional(argumento);
    if (isatty(STDIN_FILENO))
        std::fputs("Introduce f(x): ", stderr);
    char linea[largo_maximo + 1];
    if (!lee_linea(stdin, linea, sizeof linea))
        return std::nullopt;
    return std::string(linea);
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
// for the prompt that follows; 80x24 for an SVG picture or when standard
// output is no terminal. A terminal narrower than the picture would wrap
// its lines: then the text of what is wrong.
std::string tamano(const Opciones &o, Tamano &t)
{
    t = {o.ancho.value_or(80), o.alto.value_or(24)};
    winsize w{};
    if (o.svg || !isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0 ||
        w.ws_col == 0 || w.ws_row == 0)
        return "";
    const int columnas = w.ws_col;
    const int lineas = w.ws_row - 1;
    if (o.ancho && *o.ancho > columnas)
        return "--width " + std::to_string(*o.ancho) + " is wider than the terminal, " +
               std::to_string(columnas) + " columns";
    if (!o.ancho && columnas < celdas_minimas_ancho)
        return "the terminal is " + std::to_string(columnas) + " columns wide; a picture needs " +
               std::to_string(celdas_minimas_ancho) + " (or write it with --svg)";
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
    std::vector<std::vector<Tramo>> tramos;
};

// Samples every formula on so many columns, and the y range over them all:
// the robust range where any of them has a pole.
Curvas muestrea_todas(const std::vector<function_handle> &fs, const Opciones &o, int columnas)
{
    Curvas c;
    std::vector<double> todas;
    Polos p{false, false};
    for (function_handle f : fs) {
        c.muestreos.push_back(muestrea(f, o.desde, o.hasta, columnas));
        const std::vector<double> &y = c.muestreos.back().y;
        todas.insert(todas.end(), y.begin(), y.end());
        if (!(o.ymin && o.ymax)) {
            const Polos q = polos(f, c.muestreos.back());
            p = {p.arriba || q.arriba, p.abajo || q.abajo};
        }
    }
    c.v = {o.desde, o.hasta, rango_y(fs.size() == 1 ? c.muestreos[0].y : todas, o.ymin, o.ymax, p)};
    return c;
}

// The pieces of every curve, no leap below one dot or pixel, filas of them.
void corta(Curvas &c, const std::vector<function_handle> &fs, int filas)
{
    const double salto_visible = (c.v.y.mayor - c.v.y.menor) / filas;
    for (std::size_t k = 0; k < fs.size(); k++)
        c.tramos.push_back(tramos(fs[k], c.muestreos[k], salto_visible));
}

// The frame and its sampling: the frame's margin takes the y labels, which
// come from the range, which comes from the sampling over the frame's width.
// Labels wider than the least margin sample again, for a narrower area.
Curvas curvas_de_terminal(const std::vector<function_handle> &fs, const Opciones &o, Tamano t,
                          const std::vector<std::string> &leyenda, bool ascii, Marco &m)
{
    int etiquetas = 0;
    Curvas c;
    for (int vuelta = 0; vuelta < 3; vuelta++) {
        m = marco_terminal(t.ancho, t.alto, leyenda, etiquetas);
        c = muestrea_todas(fs, o, area_terminal(m, ascii).columnas);
        const int ancho = ancho_de(etiquetas_y(c.v.y, m.filas, ascii));
        if (marco_terminal(t.ancho, t.alto, leyenda, ancho).margen <= m.margen)
            break;
        etiquetas = std::max(etiquetas, ancho);
    }
    corta(c, fs, area_terminal(m, ascii).filas);
    return c;
}

// Names each formula that has no finite value over the x range; true when
// some has none.
bool sin_valores(const Curvas &c, const std::vector<std::string> &formulas)
{
    bool alguna = false;
    for (std::size_t k = 0; k < formulas.size(); k++) {
        const std::vector<double> &y = c.muestreos[k].y;
        if (std::none_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); })) {
            std::fprintf(stderr, "fxplot: %s has no finite value for x from %.17g to %.17g\n",
                         formulas[k].c_str(), c.v.desde, c.v.hasta);
            alguna = true;
        }
    }
    return alguna;
}

// Writes s to the file, or to standard output for "-"; false on failure.
bool escribe(const std::string &s, const std::string &destino)
{
    std::FILE *salida = destino == "-" ? stdout : std::fopen(destino.c_str(), "w");
    if (salida == nullptr)
        return false;
    const bool escrito = std::fwrite(s.data(), 1, s.size(), salida) == s.size();
    const bool cerrado = salida == stdout ? std::fflush(salida) == 0 : std::fclose(salida) == 0;
    return escrito && cerrado;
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

// Compiles every formula; false, after showing their errors, when any has one.
bool compila_todas(const Opciones &o, const std::vector<std::string> &textos,
                   std::vector<function_handle> &fs)
{
    bool bien = true;
    for (const std::string &t : textos) {
        Compilada c = compila(t, o.constantes);
        fs.push_back(c.f);
        if (!c.errores.empty()) {
            informa(t, c.errores);
            bien = false;
        }
    }
    return bien;
}

int dibuja(const Opciones &o, const std::vector<std::string> &textos,
           const std::vector<function_handle> &fs)
{
    Tamano t{};
    if (const std::string e = tamano(o, t); !e.empty()) {
        std::fprintf(stderr, "fxplot: %s\n", e.c_str());
        return 2;
    }
    std::string dibujo;
    Curvas c;
    if (o.svg) {
        const Pixeles area = area_svg(t.ancho, t.alto);
        c = muestrea_todas(fs, o, area.columnas);
        if (sin_valores(c, textos))
            return 1;
        corta(c, fs, area.filas);
        dibujo = dibuja_svg(c.tramos, c.v, t.ancho, t.alto, textos);
    } else {
        const Estilo e{o.ascii || !en_utf8(), con_color(o.color), textos};
        Marco m{};
        c = curvas_de_terminal(fs, o, t, textos, e.ascii, m);
        if (sin_valores(c, textos))
            return 1;
        dibujo = dibuja_terminal(c.tramos, c.v, m, t.ancho, t.alto, e);
    }
    const std::string destino = o.svg.value_or("-");
    if (!escribe(dibujo, destino)) {
        std::fprintf(stderr, "fxplot: cannot write %s: %s\n",
                     destino == "-" ? "to standard output" : destino.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const Lectura l = lee_opciones(argc, argv);
    if (l.orden == Orden::error)
        return usa_mal(l.error);
    if (l.orden != Orden::dibujar) {
        std::fputs(l.orden == Orden::ayuda ? texto_de_uso : "fxplot " FXPLOT_VERSION "\n", stdout);
        return 0;
    }
    const Opciones &o = l.opciones;
    if (!o.constantes.empty() && !admite_constantes())
        return usa_mal("--set needs names in formulas, which this build's library does not take");
    std::vector<std::string> textos;
    for (const std::string &argumento : o.formulas) {
        const std::optional<std::string> t = lee_formula(argumento);
        if (!t) {
            std::fprintf(stderr, "fxplot: a formula may hold at most %d characters\n",
                         largo_maximo);
            return 255;
        }
        textos.push_back(*t);
    }
    std::vector<function_handle> fs;
    const int estado = compila_todas(o, textos, fs) ? dibuja(o, textos, fs) : 255;
    for (function_handle f : fs)
        function_destroy(f);
    return estado;
}
