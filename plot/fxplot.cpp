// fxplot: draws the curve of a formula in x in the terminal, or writes it as
// an SVG picture.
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
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int largo_maximo = 1023; // the library's limit for a formula

char formula[largo_maximo + 1];
int errores = 0;

// fxcalc's blocks, on standard error.
void error(const char *s, int cursor)
{
    escribe_informe(stderr, s, formula, cursor);
    errores++;
}

// Fills formula from the argument or, for "-", from the first line of
// standard input; false when the text is too long for the library.
bool lee_formula(const std::string &argumento)
{
    if (argumento == "-")
        return lee_linea(stdin, formula, sizeof formula);
    if (argumento.size() > largo_maximo)
        return false;
    std::memcpy(formula, argumento.c_str(), argumento.size() + 1);
    return true;
}

struct Tamano {
    int ancho;
    int alto;
};

// The terminal's size, with a line left for the prompt that follows the
// picture; 80x24 for an SVG picture or when standard output is no terminal.
Tamano tamano(const Opciones &o)
{
    Tamano t{80, 24};
    winsize w{};
    if (!o.svg && isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 &&
        w.ws_col > 0 && w.ws_row > 1)
        t = {std::clamp<int>(w.ws_col, celdas_minimas_ancho, celdas_maximas),
             std::clamp<int>(w.ws_row - 1, celdas_minimas_alto, celdas_maximas)};
    return {o.ancho.value_or(t.ancho), o.alto.value_or(t.alto)};
}

std::string dibujo_de_terminal(function_handle f, const Opciones &o, Tamano t)
{
    const Puntos area = area_terminal(t.ancho, t.alto, o.ascii);
    const Muestreo m = muestrea(f, o.desde, o.hasta, area.columnas);
    const Ventana v{o.desde, o.hasta, rango_y(m.y, o.ymin, o.ymax)};
    const double salto_visible = (v.y.mayor - v.y.menor) / area.filas; // one dot
    return dibuja_terminal(tramos(f, m, salto_visible), v, t.ancho, t.alto, o.ascii);
}

std::string dibujo_svg(function_handle f, const Opciones &o, Tamano t)
{
    const Pixeles area = area_svg(t.ancho, t.alto);
    const Muestreo m = muestrea(f, o.desde, o.hasta, area.columnas);
    const Ventana v{o.desde, o.hasta, rango_y(m.y, o.ymin, o.ymax)};
    const double salto_visible = (v.y.mayor - v.y.menor) / area.filas; // one pixel
    return dibuja_svg(tramos(f, m, salto_visible), v, t.ancho, t.alto, formula);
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
    if (!lee_formula(o.formula)) {
        std::fprintf(stderr, "fxplot: a formula may hold at most %d characters\n", largo_maximo);
        return 255;
    }
    function_handle f = function_create(formula);
    function_syntax_check(f, error);
    if (errores != 0) {
        function_destroy(f);
        return 255;
    }
    const Tamano t = tamano(o);
    const std::string dibujo = o.svg ? dibujo_svg(f, o, t) : dibujo_de_terminal(f, o, t);
    function_destroy(f);
    const std::string destino = o.svg.value_or("-");
    if (!escribe(dibujo, destino)) {
        std::fprintf(stderr, "fxplot: cannot write %s: %s\n",
                     destino == "-" ? "to standard output" : destino.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}
