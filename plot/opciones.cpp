#include "opciones.h"

#include "lee/lexico.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <getopt.h>

const char *const texto_de_uso =
    "Usage: fxplot [options] FORMULA...\n"
    "Draws f(x) for up to 8 formulas in x, in the terminal or as an SVG, PNG or\n"
    "PDF picture.\n"
    "FORMULA '-' reads one line from standard input; put '--' before a\n"
    "formula that starts with '-'.\n"
    "\n"
    "  --from A        the x range starts at A (default -10)\n"
    "  --to B          the x range ends at B (default 10)\n"
    "  --ymin C        the lowest y shown (default: automatic)\n"
    "  --ymax D        the highest y shown (default: automatic)\n"
    "  --set NAME=V    give the name NAME the value V in the formulas; repeatable\n"
    "  --width W       width in character cells, 30 to 1000\n"
    "                  (default: the terminal's width, else 80)\n"
    "  --height H      height in character cells, 5 to 1000\n"
    "                  (default: the terminal's height less one line, else 24)\n"
    "  --title TEXT    a title above the picture\n"
    "  --xlabel TEXT   the name of the x axis, under it\n"
    "  --ylabel TEXT   the name of the y axis, beside it\n"
    "  --logx          a logarithmic x axis: ticks at powers of ten, x above 0\n"
    "  --logy          a logarithmic y axis: ticks at powers of ten, y above 0\n"
    "  --output FILE   write a picture to FILE in the format its name ends in:\n"
    "                  .svg, .png or .pdf ('-': SVG on standard output)\n"
    "  --svg FILE      the same as --output FILE\n"
    "  --ascii         draw with ASCII characters instead of Unicode braille\n"
    "                  (the default where the locale's character set is not UTF-8)\n"
    "  --color WHEN    colour the curves: auto (on a terminal, unless NO_COLOR\n"
    "                  is set), always or never\n"
    "  -h, --help      show this help and exit\n"
    "  --version       show the version and exit\n";

namespace {

enum Clave {
    desde = 1,
    hasta,
    ymin,
    ymax,
    ancho,
    alto,
    svg,
    ascii,
    ayuda,
    version,
    set,
    color,
    salida,
    titulo,
    etiqueta_x,
    etiqueta_y,
    logx,
    logy,
    ultima = logy
};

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
                                  {"set", required_argument, nullptr, set},
                                  {"color", required_argument, nullptr, color},
                                  {"output", required_argument, nullptr, salida},
                                  {"title", required_argument, nullptr, titulo},
                                  {"xlabel", required_argument, nullptr, etiqueta_x},
                                  {"ylabel", required_argument, nullptr, etiqueta_y},
                                  {"logx", no_argument, nullptr, logx},
                                  {"logy", no_argument, nullptr, logy},
                                  {nullptr, 0, nullptr, 0}};

std::string nombre_de(int clave)
{
    for (const option &o : opciones_largas)
        if (o.name != nullptr && o.val == clave)
            return std::string("--") + o.name;
    return "?";
}

// Whether s, without blanks, is one whole number of the formulas,
// "[sign]digits[.digits][e[sign]digits]" as the library reads it, but for
// an exponent marker without digits, which an option refuses.
bool lee_decimal(const std::string &s, double &v)
{
    const int n = funcion_interno::lee_numero<true>(s.c_str(), &v);
    if (n == 0 || static_cast<size_t>(n) != s.size())
        return false;
    const char ultimo = s.back();
    return ultimo != 'e' && ultimo != 'E' && ultimo != '+' && ultimo != '-';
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

// "NAME=VALUE" added to o's constants; returns what is wrong, or an empty text.
std::string aplica_set(const std::string &valor, Opciones &o)
{
    const std::size_t igual = valor.find('=');
    const std::string nombre = valor.substr(0, igual);
    if (igual == std::string::npos || !funcion_interno::es_nombre(nombre.c_str()))
        return "--set wants NAME=VALUE, a name of letters, digits and '_' that starts with a "
               "letter or '_', not '" +
               valor + "'";
    if (nombre == "x")
        return "--set cannot give x a value: x is the variable";
    for (const Constante &c : o.constantes)
        if (c.nombre == nombre)
            return "--set gives " + nombre + " a value twice";
    const std::optional<double> v = numero_decimal(valor.substr(igual + 1));
    if (!v)
        return "--set " + nombre + " wants a finite decimal number no larger than 1e300, not '" +
               valor.substr(igual + 1) + "'";
    o.constantes.push_back({nombre, *v});
    return "";
}

std::string aplica_color(const std::string &valor, Opciones &o)
{
    if (valor == "auto")
        o.color = Color::automatico;
    else if (valor == "always")
        o.color = Color::siempre;
    else if (valor == "never")
        o.color = Color::nunca;
    else
        return "--color wants auto, always or never, not '" + valor + "'";
    return "";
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
    if (clave == svg || clave == salida) {
        const std::optional<Formato> f = formato_de(valor);
        if (!f)
            return nombre +
                   " wants a file name that ends in .svg, .png or .pdf, or '-' for SVG "
                   "on standard output, not '" +
                   valor + "'";
        o.salida = valor;
        o.formato = *f;
        return "";
    }
    if (clave == titulo || clave == etiqueta_x || clave == etiqueta_y) {
        (clave == titulo ? o.titulo : clave == etiqueta_x ? o.etiqueta_x : o.etiqueta_y) = valor;
        return "";
    }
    if (clave == set)
        return aplica_set(valor, o);
    if (clave == color)
        return aplica_color(valor, o);
    const std::optional<double> v = numero_decimal(valor);
    if (!v)
        return nombre + " wants a finite decimal number no larger than 1e300, not '" + valor + "'";
    if (clave == desde)
        o.desde = *v;
    else if (clave == hasta)
        o.hasta = *v;
    else
        (clave == ymin ? o.ymin : o.ymax) = v;
    return "";
}

std::string con_precision(double v)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.17g", v);
    return texto;
}

// What is wrong with the ranges taken together, or an empty text.
std::string revisa_rangos(const Opciones &o)
{
    if (o.desde == o.hasta)
        return "the x range is empty: --from must be below --to";
    if (o.desde > o.hasta)
        return "the x range is reversed: --from must be below --to";
    if (o.ymin && o.ymax && *o.ymin == *o.ymax)
        return "the y range is empty: --ymin must be below --ymax";
    if (o.ymin && o.ymax && *o.ymin > *o.ymax)
        return "the y range is reversed: --ymin must be below --ymax";
    if (o.logx && o.hasta <= 0)
        return "--logx needs x above 0, and the x range ends at " + con_precision(o.hasta);
    if (o.logy && o.ymax && *o.ymax <= 0)
        return "--logy needs y above 0, and --ymax is " + con_precision(*o.ymax);
    return "";
}

// What is wrong with the formulas taken together, or an empty text.
std::string revisa_formulas(const std::vector<std::string> &formulas)
{
    if (formulas.empty())
        return "no formula given";
    if (formulas.size() > curvas_maximas)
        return "at most " + std::to_string(curvas_maximas) + " formulas, not " +
               std::to_string(formulas.size());
    int entradas = 0;
    for (const std::string &f : formulas)
        entradas += f == "-";
    if (entradas > 1)
        return "'-' reads a formula from standard input once only";
    return "";
}

Lectura falla(std::string error) { return Lectura{Orden::error, {}, std::move(error)}; }

} // namespace

std::optional<double> numero_decimal(const std::string &texto)
{
    const std::size_t inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string::npos)
        return std::nullopt;
    const std::string s = texto.substr(inicio, texto.find_last_not_of(" \t") + 1 - inicio);
    double v = 0.0;
    if (!lee_decimal(s, v))
        return std::nullopt;
    if (!(std::fabs(v) <= numero_maximo))
        return std::nullopt;
    return v;
}

std::vector<std::string> ajusta_logaritmicas(Opciones &o)
{
    std::vector<std::string> notas;
    if (o.logx && o.desde <= 0) {
        o.desde = o.hasta / 1000;
        notas.push_back("--logx leaves out x not above 0: x runs from " + con_precision(o.desde) +
                        " to " + con_precision(o.hasta) + " (--from sets it)");
    }
    if (o.logy && o.ymin && *o.ymin <= 0) {
        o.ymin.reset();
        notas.push_back("--logy leaves out y not above 0: the low end of y is automatic");
    }
    return notas;
}

Lectura lee_opciones(int argc, char **argv)
{
    Lectura r{Orden::dibujar, {}, ""};
    opterr = 0; // the messages are ours, one line each
    optind = 1;
    int clave;
    while ((clave = getopt_long(argc, argv, ":h", opciones_largas, nullptr)) != -1) {
        if (clave == '?' && optopt >= desde && optopt <= ultima)
            return falla(nombre_de(optopt) + " takes no value");
        if (clave == '?' && optopt != 0)
            return falla("unknown option '-" + std::string(1, static_cast<char>(optopt)) +
                         "' (put '--' before a formula that starts with '-')");
        if (clave == '?')
            return falla("unknown or ambiguous option '" + std::string(argv[optind - 1]) + "'");
        if (clave == ':')
            return falla(nombre_de(optopt) + " needs a value");
        if (clave == ayuda || clave == 'h' || clave == version)
            return Lectura{clave == version ? Orden::version : Orden::ayuda, {}, ""};
        if (clave == ascii || clave == logx || clave == logy) {
            (clave == ascii  ? r.opciones.ascii
             : clave == logx ? r.opciones.logx
                             : r.opciones.logy) = true;
            continue;
        }
        if (std::string e = aplica(clave, optarg, r.opciones); !e.empty())
            return falla(e);
    }
    r.opciones.formulas.assign(argv + optind, argv + argc);
    if (std::string e = revisa_formulas(r.opciones.formulas); !e.empty())
        return falla(e);
    if (std::string e = revisa_rangos(r.opciones); !e.empty())
        return falla(e);
    return r;
}
