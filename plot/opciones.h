// The command line of fxplot.
#ifndef FXPLOT_OPCIONES_H
#define FXPLOT_OPCIONES_H

#include <optional>
#include <string>

// The picture's size in character cells is bounded: a picture wider or
// taller than this is a typing error, not a wish.
constexpr int celdas_minimas_ancho = 30;
constexpr int celdas_minimas_alto = 5;
constexpr int celdas_maximas = 1000;

// Ends of ranges are bounded too, so that their differences stay finite.
constexpr double numero_maximo = 1e300;

struct Opciones {
    double desde = -10;
    double hasta = 10;
    std::optional<double> ymin;
    std::optional<double> ymax;
    std::optional<int> ancho; // in character cells
    std::optional<int> alto;
    std::optional<std::string> svg; // a file name, "-" for standard output
    bool ascii = false;
    std::string formula; // the text, or "-" to read it from standard input
};

enum class Orden { dibujar, ayuda, version, error };

struct Lectura {
    Orden orden = Orden::error;
    Opciones opciones;
    std::string error; // what is wrong, in one line, when orden is error
};

// Reads the command line with getopt_long; reports errors, never prints.
Lectura lee_opciones(int argc, char **argv);

// The usage text printed by --help and after an error.
extern const char *const texto_de_uso;

#endif
