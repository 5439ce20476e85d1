#include "opciones.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <getopt.h>

const char *const texto_de_uso =
    "Usage: fxplot [options] FORMULA\n"
    "Draws f(x) for a formula in x, in the terminal or as an SVG picture.\n"
    "FORMULA '-' reads one line from standard input; put '--' before a\n"
    "formula that starts with '-'.\n"
    "\n"
    "  --from A      the x range starts at A (default -10)\n"
    "  --to B        the x range ends at B (default 10)\n"
    "  --ymin C      the lowest y shown (default: automatic)\n"
    "  --ymax D      the highest y shown (default: automatic)\n"
    "  --width W     width in character cells, 30 to 1000\n"
    "                (default: the terminal's width, else 80)\n"
    "  --height H    height in character cells, 5 to 1000\n"
    "                (default: the terminal's height less one line, else 24)\n"
    "  --svg FILE    write an SVG picture to FILE ('-' for standard output)\n"
    "  --ascii       draw with ASCII characters instead of Unicode braille\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n";

namespace {

enum Clave { desde = 1, hasta, ymin, ymax, ancho, alto, svg, ascii, ayuda, version };

const option opciones_largas[] = {{"from", required_argument, nullptr, desde},
                                  {"to", required_argument, nullptr, hasta},
                                  {"ymin", required_argument, nullptr, ymin},
                                  {"ymax", required_argument, nullptr, ymax},
                                  {"width", required_argument, nullptr, ancho},
                                  {"height", required_argument, nullptr, alto},
                                  {"svg", required_argument, nullptr, svg},
                                  {"ascii", no_argument, nullptr, ascii},
                                  {"help", no_argument, nullptr, ayuda},
                                  {"version", no_argument, nullptr, version},
                                  {nullptr, 0, nullptr, 0}};

std::string nombre_de(int clave)
{
    for (const option &o : opciones_largas)
        if (o.name != nullptr && o.val == clave)
            return std::string("--") + o.name;
    return "?";
}

// A number written in full and no larger than numero_maximo, or nothing.
// The program never sets a locale, so strtod always reads a decimal point.
std::optional<double> numero(const char *texto)
{
    char *fin = nullptr;
    const double v = std::strtod(texto, &fin);
    if (fin == texto || *fin != '\0' || !(std::fabs(v) <= numero_maximo))
        return std::nullopt;
    return v;
}

std::optional<int> celdas(const char *texto, int minimo)
{
    char *fin = nullptr;
    errno = 0;
    const long v = std::strtol(texto, &fin, 10);
    if (fin == texto || *fin != '\0' || errno == ERANGE || v < minimo || v > celdas_maximas)
        return std::nullopt;
    return static_cast<int>(v);
}

// Applies one option to o; returns what is wrong, or an empty text.
std::string aplica(int clave, const char *valor, Opciones &o)
{
    const std::string nombre = nombre_de(clave);
    if (clave == ancho || clave == alto) {
        const int minimo = clave == ancho ? celdas_minimas_ancho : celdas_minimas_alto;
        const std::optional<int> n = celdas(valor, minimo);
        if (!n)
            return nombre + " wants a whole number of cells from " + std::to_string(minimo) +
                   " to " + std::to_string(celdas_maximas) + ", not '" + valor + "'";
        (clave == ancho ? o.ancho : o.alto) = n;
        return "";
    }
    if (clave == svg) {
        o.svg = valor;
        return "";
    }
    const std::optional<double> v = numero(valor);
    if (!v)
        return nombre + " wants a finite number no larger than 1e300, not '" + valor + "'";
    if (clave == desde)
        o.desde = *v;
    else if (clave == hasta)
        o.hasta = *v;
    else
        (clave == ymin ? o.ymin : o.ymax) = v;
    return "";
}

// What is wrong with the ranges taken together, or an empty text.
std::string revisa_rangos(const Opciones &o)
{
    if (!(o.desde < o.hasta))
        return "the x range is empty: --from must be below --to";
    if (o.ymin && o.ymax && !(*o.ymin < *o.ymax))
        return "the y range is empty: --ymin must be below --ymax";
    return "";
}

Lectura falla(std::string error) { return Lectura{Orden::error, {}, std::move(error)}; }

} // namespace

Lectura lee_opciones(int argc, char **argv)
{
    Lectura r{Orden::dibujar, {}, ""};
    opterr = 0; // the messages are ours, one line each
    optind = 1;
    int clave;
    while ((clave = getopt_long(argc, argv, ":", opciones_largas, nullptr)) != -1) {
        if (clave == '?' && optopt >= desde && optopt <= version)
            return falla(nombre_de(optopt) + " takes no value");
        if (clave == '?' && optopt != 0)
            return falla("unknown option '-" + std::string(1, static_cast<char>(optopt)) +
                         "' (put '--' before a formula that starts with '-')");
        if (clave == '?')
            return falla("unknown or ambiguous option '" + std::string(argv[optind - 1]) + "'");
        if (clave == ':')
            return falla(nombre_de(optopt) + " needs a value");
        if (clave == ayuda || clave == version)
            return Lectura{clave == ayuda ? Orden::ayuda : Orden::version, {}, ""};
        if (clave == ascii) {
            r.opciones.ascii = true;
            continue;
        }
        if (std::string e = aplica(clave, optarg, r.opciones); !e.empty())
            return falla(e);
    }
    if (optind == argc)
        return falla("no formula given");
    if (argc - optind > 1)
        return falla("one formula only, but '" + std::string(argv[optind + 1]) +
                     "' follows it (a formula holds no blanks)");
    r.opciones.formula = argv[optind];
    if (std::string e = revisa_rangos(r.opciones); !e.empty())
        return falla(e);
    return r;
}
