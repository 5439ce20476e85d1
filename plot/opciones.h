// The command line of fxplot.
#ifndef FXPLOT_OPCIONES_H
#define FXPLOT_OPCIONES_H

#include "salida.h"

#include <optional>
#include <string>
#include <vector>

// The picture's size in character cells is bounded: a picture wider or
// taller than this is a typing error, not a wish.
constexpr int celdas_minimas_ancho = 30;
constexpr int celdas_minimas_alto = 5;
constexpr int celdas_maximas = 1000;

// Ends of ranges are bounded too, so that their differences stay finite.
constexpr double numero_maximo = 1e300;

// One picture holds this many curves at most, each in a colour of its own.
constexpr int curvas_maximas = 8;

enum class Color { automatico, siempre, nunca };

// A name given a value with --set.
struct Constante {
    std::string nombre;
    double valor;
};

struct Opciones {
    double desde = -10;
    double hasta = 10;
    std::optional<double> ymin;
    std::optional<double> ymax;
    std::optional<int> ancho; // in character cells
    std::optional<int> alto;
    std::optional<std::string> salida; // a file name, "-" for standard output
    Formato formato = Formato::svg;    // of the file, from its name
    std::string titulo;                // each empty when not given
    std::string etiqueta_x;
    std::string etiqueta_y;
    bool logx = false;
    bool logy = false;
    bool ascii = false;
    bool derivada = false; // each formula's derivative drawn beside it
    Color color = Color::automatico;
    std::vector<Constante> constantes;
    std::vector<std::string> formulas; // each a text, or "-" to read it from standard input
};

enum class Orden { dibujar, ayuda, version, error };

struct Lectura {
    Orden orden = Orden::error;
    Opciones opciones;
    std::string error; // what is wrong, in one line, when orden is error
};

// Reads the command line with getopt_long; reports errors, never prints.
Lectura lee_opciones(int argc, char **argv);

// With a log axis, a range that reaches below 0 keeps its part above 0:
// an x range from --to / 1000 when --from is not above 0, an automatic low
// end of y when --ymin is not. Returns a note for each change.
std::vector<std::string> ajusta_logaritmicas(Opciones &o);

// A decimal number as formulas write them, "[sign]digits[.digits][e[sign]digits]",
// with blanks allowed around it, finite and no larger than numero_maximo in
// size; or nothing.
std::optional<double> numero_decimal(const std::string &texto);

// The usage text printed by --help and after an error.
extern const char *const texto_de_uso;

#endif
