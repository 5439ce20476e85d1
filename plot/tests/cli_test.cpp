// Runs fxplot end to end: its pictures against golden files, its error
// blocks, its refusals of bad options, and where its output goes.
//
// The golden files are the pictures as checked by eye. After a deliberate
// change of the drawing, FXPLOT_UPDATE_GOLDEN=1 rewrites them from the
// program; look at every one before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Salida {
    std::string out;
    std::string err;
    int estado = -1; // exit status, or -1 when ended by a signal
};

std::string contenido(std::FILE *f)
{
    std::string s;
    std::rewind(f);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

// The environment of a run: the locale's LC_ALL, and NO_COLOR when given.
struct Entorno {
    std::string lc_all = "C.UTF-8";
    const char *no_color = nullptr;
};

// The process's environment with LC_ALL and NO_COLOR as e says.
std::vector<std::string> variables(const Entorno &e)
{
    std::vector<std::string> r;
    for (char **v = environ; *v != nullptr; v++) {
        const std::string s = *v;
        if (s.rfind("LC_ALL=", 0) != 0 && s.rfind("NO_COLOR=", 0) != 0)
            r.push_back(s);
    }
    r.push_back("LC_ALL=" + e.lc_all);
    if (e.no_color != nullptr)
        r.push_back(std::string("NO_COLOR=") + e.no_color);
    return r;
}

// Runs fxplot with the arguments, the text as standard input, and its two
// outputs in files, which cannot fill up as a pipe can; salida, when given,
// replaces standard output (such as /dev/full).
Salida ejecuta(const std::vector<std::string> &argumentos, const std::string &entrada = "",
               const char *salida = nullptr, const Entorno &entorno = {})
{
    const std::vector<std::string> entorno_texto = variables(entorno);
    std::vector<char *> envp;
    for (const std::string &s : entorno_texto)
        envp.push_back(const_cast<char *>(s.c_str()));
    envp.push_back(nullptr);
    std::FILE *in = std::tmpfile();
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    std::fwrite(entrada.data(), 1, entrada.size(), in);
    std::fflush(in);
    std::rewind(in);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(in), 0);
        dup2(salida ? open(salida, O_WRONLY) : fileno(out), 1);
        dup2(fileno(err), 2);
        std::vector<char *> argv{const_cast<char *>(FXPLOT_PATH)};
        for (const std::string &a : argumentos)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execve(FXPLOT_PATH, argv.data(), envp.data());
        _exit(127);
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    Salida s{contenido(out), contenido(err), WIFEXITED(estado) ? WEXITSTATUS(estado) : -1};
    for (std::FILE *f : {in, out, err})
        std::fclose(f);
    return s;
}

std::string lee_archivo(const std::string &ruta)
{
    std::ifstream f(ruta, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The lines of a picture, and the width of each in character cells: every
// character drawn is one cell, and UTF-8 continuation bytes take none.
std::vector<int> anchos(const std::string &dibujo)
{
    std::vector<int> r{0};
    for (char c : dibujo) {
        if (c == '\n')
            r.push_back(0);
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            r.back()++;
    }
    r.pop_back(); // after the last "\n"
    return r;
}

struct Dibujo {
    const char *nombre; // of the golden file, without ".txt"
    std::vector<std::string> argumentos;
};

void PrintTo(const Dibujo &d, std::ostream *os) { *os << d.nombre; }

class Picture : public testing::TestWithParam<Dibujo> {};

TEST_P(Picture, MatchesItsGoldenFile)
{
    std::vector<std::string> argumentos{"--width", "40", "--height", "12"};
    argumentos.insert(argumentos.end(), GetParam().argumentos.begin(), GetParam().argumentos.end());
    const Salida s = ejecuta(argumentos);
    ASSERT_EQ(s.estado, 0) << s.err;
    EXPECT_EQ(s.err, "");
    const std::string ruta = std::string(GOLDEN_DIR) + "/" + GetParam().nombre + ".txt";
    if (std::getenv("FXPLOT_UPDATE_GOLDEN") != nullptr)
        std::ofstream(ruta, std::ios::binary) << s.out;
    EXPECT_EQ(s.out, lee_archivo(ruta)) << "now:\n" << s.out;
    const std::vector<int> w = anchos(s.out);
    EXPECT_EQ(w.size(), 12u);
    EXPECT_EQ(w.back(), 40); // the x label line reaches the right edge
    for (int n : w)
        EXPECT_LE(n, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Golden, Picture,
    testing::Values(
        // Axes through the plot, labels of both ranges, a curve through them.
        Dibujo{"cubic", {"--from", "-3", "--to", "3", "x^3-6*x"}},
        Dibujo{"cubic_ascii", {"--ascii", "--from", "-3", "--to", "3", "x^3-6*x"}},
        // Oscillations faster than a column fill a band, near 0 too.
        Dibujo{"sin_100x", {"sin(100*x)"}},
        Dibujo{"sin_1_over_x", {"--from", "-1", "--to", "1", "sin(1/x)"}},
        // No value for x <= 0: the left half stays empty.
        Dibujo{"log", {"log(x)"}},
        // The range keeps to the bulk; no line joins branches; arrows mark
        // where the curve leaves the range.
        Dibujo{"tan", {"tan(x)"}}, Dibujo{"one_over_x", {"1/x"}},
        Dibujo{"one_over_x_ascii", {"--ascii", "1/x"}},
        // A flat curve in the middle of a range around it.
        Dibujo{"constant", {"2.5"}},
        // A fixed range the curve leaves at both ends.
        Dibujo{"fixed_range", {"--ymin", "-4", "--ymax", "4", "--from", "-8", "x"}},
        // The axis of y = 0 in the bottom row, labelled 0 there.
        Dibujo{"x_squared", {"x^2"}},
        // Growth to an end of the range, shown whole; the bowls between the
        // poles of tan(x)^2 with most of the height.
        Dibujo{"x_to_the_x", {"x^x"}}, Dibujo{"tan_squared", {"tan(x)^2"}},
        // Several curves under their legend.
        Dibujo{"three_curves", {"sin(x)", "cos(x)", "x/3"}},
        Dibujo{"three_curves_ascii", {"--ascii", "sin(x)", "cos(x)", "x/3"}}),
    [](const testing::TestParamInfo<Dibujo> &info) { return info.param.nombre; });

// fxcalc's error block, byte for byte.
std::string bloque(const std::string &mensaje, const std::string &formula, int posicion)
{
    return "Error:" + mensaje + "\nf(x)=" + formula + "\n     " + std::string(posicion, ' ') +
           "^\n";
}

struct FormulaMala {
    const char *nombre;
    std::vector<std::string> argumentos;
    std::string entrada;
    std::string errores;
};

void PrintTo(const FormulaMala &f, std::ostream *os) { *os << f.nombre; }

class BadFormula : public testing::TestWithParam<FormulaMala> {};

TEST_P(BadFormula, PrintsFxcalcsBlocksAndExits255)
{
    const Salida s = ejecuta(GetParam().argumentos, GetParam().entrada);
    EXPECT_EQ(s.err, GetParam().errores);
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.estado, 255);
}

// The blocks come in the order of their positions in the text, one for each
// position, the first reported there, at most five; the first line is
// marked as fxplot's.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BadFormula,
    testing::Values(
        FormulaMala{"UnknownName", {"sinx"}, "", "fxplot: " + bloque("Unknown Name", "sinx", 0)},
        FormulaMala{"CaretUnderTheOperator",
                    {"--svg", "-", "2+*3"},
                    "",
                    "fxplot: " + bloque("Missing Second Operator", "2+*3", 1)},
        // An empty text is named so, not reported as a tree the library cannot build.
        FormulaMala{"Empty", {""}, "", "fxplot: empty formula\n"},
        FormulaMala{"OnlyBlanks", {" \t "}, "", "fxplot: empty formula\n"},
        FormulaMala{"EmptyAmongOthers",
                    {"x", "", "2+*3"},
                    "",
                    "fxplot: empty formula (formula 2 of 3)\nfxplot: " +
                        bloque("Missing Second Operator", "2+*3", 1)},
        FormulaMala{"FromStandardInput",
                    {"-"},
                    "2 + * 3\r\nx\n",
                    "fxplot: " + bloque("Missing Second Operator", "2 + * 3", 2)},
        FormulaMala{"EmptyStandardInput", {"-"}, "", "fxplot: empty formula\n"},
        FormulaMala{"InTheOrderOfTheText",
                    {"sin(x, *3, x+)"},
                    "",
                    "fxplot: " + bloque("Wrong Number Of Arguments", "sin(x, *3, x+)", 0) +
                        bloque("Missing First Operator", "sin(x, *3, x+)", 7) +
                        bloque("Missing Second Operator", "sin(x, *3, x+)", 12)},
        FormulaMala{"AtMostFive",
                    {std::string(20, '*')},
                    "",
                    "fxplot: " + bloque("Missing First Operator", std::string(20, '*'), 0) +
                        bloque("Missing Second Operator", std::string(20, '*'), 1) +
                        bloque("Missing Second Operator", std::string(20, '*'), 2) +
                        bloque("Missing Second Operator", std::string(20, '*'), 3) +
                        bloque("Missing Second Operator", std::string(20, '*'), 4) +
                        "fxplot: 15 more positions with errors\n"},
        // Each formula's blocks, in the order of the formulas.
        FormulaMala{"OfEachFormula",
                    {"x", "2+*3", ")("},
                    "",
                    "fxplot: " + bloque("Missing Second Operator", "2+*3", 1) +
                        "fxplot: " + bloque("Unmatched Parenthesis", ")(", 0) +
                        bloque("Missing Operator", ")(", 1)}),
    [](const testing::TestParamInfo<FormulaMala> &info) { return info.param.nombre; });

std::string suma_de_x(int veces)
{
    std::string s = "x";
    for (int i = 1; i < veces; i++)
        s += "+x";
    return s;
}

// A formula of any length is drawn, from the command line as from standard
// input, as the same line written short.
TEST(Program, DrawsAFormulaOfAnyLength)
{
    const std::string larga = suma_de_x(50000); // about 100000 characters
    // A title stands for the legend, which would name each formula.
    const std::vector<std::string> opciones{"--width", "40", "--height", "8", "--title", "t"};
    const auto con = [&](const std::string &formula) {
        std::vector<std::string> r = opciones;
        r.push_back(formula);
        return r;
    };
    const Salida corta = ejecuta(con("50000*x"));
    const Salida argumento = ejecuta(con(larga));
    EXPECT_EQ(argumento.estado, 0) << argumento.err;
    EXPECT_EQ(argumento.out, corta.out);
    EXPECT_EQ(ejecuta(con("-"), larga + "\r\n").out, corta.out);
}

struct Uso {
    const char *nombre;
    std::vector<std::string> argumentos;
    std::string error; // the first line
};

void PrintTo(const Uso &u, std::ostream *os) { *os << u.nombre; }

class Usage : public testing::TestWithParam<Uso> {};

TEST_P(Usage, SaysWhatIsWrongThenShowsTheUsageAndExits2)
{
    const Salida s = ejecuta(GetParam().argumentos);
    const std::string primera = "fxplot: " + GetParam().error + "\n";
    EXPECT_EQ(s.err.substr(0, primera.size()), primera);
    EXPECT_EQ(s.err.substr(primera.size(), 34), "Usage: fxplot [options] FORMULA...");
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.estado, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Usage,
    testing::Values(
        Uso{"XRangeBackwards",
            {"--from", "5", "--to", "1", "x"},
            "the x range is reversed: --from must be below --to"},
        Uso{"XRangeBackwardsByLittle",
            {"--from", "1.5", "--to", "1", "x"},
            "the x range is reversed: --from must be below --to"},
        Uso{"XRangeBackwardsBothSigns",
            {"--from", "10", "--to", "-10", "x"},
            "the x range is reversed: --from must be below --to"},
        Uso{"XRangeEmpty",
            {"--from", "3", "--to", "3", "x"},
            "the x range is empty: --from must be below --to"},
        Uso{"YRangeBackwards",
            {"--ymin", "1", "--ymax", "-1", "x"},
            "the y range is reversed: --ymin must be below --ymax"},
        Uso{"YRangeEmpty",
            {"--ymin", "2", "--ymax", "2", "x"},
            "the y range is empty: --ymin must be below --ymax"},
        Uso{"FromNotANumber",
            {"--from", "abc", "x"},
            "--from wants a finite decimal number no larger than 1e300, not 'abc'"},
        Uso{"ToTrailingJunk",
            {"--to", "1.5x", "x"},
            "--to wants a finite decimal number no larger than 1e300, not '1.5x'"},
        Uso{"YminInfinite",
            {"--ymin", "inf", "x"},
            "--ymin wants a finite decimal number no larger than 1e300, not 'inf'"},
        Uso{"YmaxNan",
            {"--ymax", "nan", "x"},
            "--ymax wants a finite decimal number no larger than 1e300, not 'nan'"},
        Uso{"ToTooLarge",
            {"--to", "1e301", "x"},
            "--to wants a finite decimal number no larger than 1e300, not '1e301'"},
        Uso{"FromEmpty",
            {"--from", "", "x"},
            "--from wants a finite decimal number no larger than 1e300, not ''"},
        Uso{"WidthTooLarge",
            {"--width", "1001", "x"},
            "--width wants a whole number of cells from 30 to 1000, not '1001'"},
        Uso{"WidthTooSmall",
            {"--width", "29", "x"},
            "--width wants a whole number of cells from 30 to 1000, not '29'"},
        Uso{"HeightTooSmall",
            {"--height", "4", "x"},
            "--height wants a whole number of cells from 5 to 1000, not '4'"},
        Uso{"HeightOverflows",
            {"--height", "99999999999999999999", "x"},
            "--height wants a whole number of cells from 5 to 1000, not '99999999999999999999'"},
        Uso{"HeightNotWhole",
            {"--height", "12.5", "x"},
            "--height wants a whole number of cells from 5 to 1000, not '12.5'"},
        Uso{"UnknownLongOption", {"--colour", "x"}, "unknown or ambiguous option '--colour'"},
        Uso{"AmbiguousOption", {"--y", "1", "x"}, "unknown or ambiguous option '--y'"},
        Uso{"ValueForAFlag", {"--ascii=yes", "x"}, "--ascii takes no value"},
        Uso{"UnknownShortOption",
            {"-x"},
            "unknown option '-x' (put '--' before a formula that starts with '-')"},
        Uso{"MissingValue", {"x", "--from"}, "--from needs a value"},
        Uso{"NoFormula", {}, "no formula given"},
        Uso{"NineFormulas",
            {"x", "x", "x", "x", "x", "x", "x", "x", "x"},
            "at most 8 formulas, not 9"},
        Uso{"StandardInputTwice",
            {"-", "x", "-"},
            "'-' reads a formula from standard input once only"},
        // Formulas take decimal numbers only, and so do the options.
        Uso{"FromHexadecimal",
            {"--from", "0x10", "x"},
            "--from wants a finite decimal number no larger than 1e300, not '0x10'"},
        Uso{"ToInfinityWord",
            {"--to", "infinity", "x"},
            "--to wants a finite decimal number no larger than 1e300, not 'infinity'"},
        Uso{"ExponentWithoutDigits",
            {"--to", "1e", "x"},
            "--to wants a finite decimal number no larger than 1e300, not '1e'"},
        Uso{"BlankInside",
            {"--to", "1 0", "x"},
            "--to wants a finite decimal number no larger than 1e300, not '1 0'"},
        Uso{"OnlyBlanks",
            {"--ymin", "  ", "x"},
            "--ymin wants a finite decimal number no larger than 1e300, not '  '"},
        Uso{"SvgEmptyName",
            {"--svg", "", "x"},
            "--svg wants a file name that ends in .svg, .png or .pdf, or '-' for SVG on standard "
            "output, not ''"},
        // The format comes from the name: one it does not name is refused,
        // not written as SVG under that name.
        Uso{"OutputUnknownExtension",
            {"--output", "curves.txt", "x"},
            "--output wants a file name that ends in .svg, .png or .pdf, or '-' for SVG on "
            "standard output, not 'curves.txt'"},
        Uso{"OutputNoExtension",
            {"--output", "dir.png/curves", "x"},
            "--output wants a file name that ends in .svg, .png or .pdf, or '-' for SVG on "
            "standard output, not 'dir.png/curves'"},
        Uso{"SvgOfAnotherFormat",
            {"--svg", "curves.jpg", "x"},
            "--svg wants a file name that ends in .svg, .png or .pdf, or '-' for SVG on standard "
            "output, not 'curves.jpg'"},
        Uso{"LogxWithoutPositiveX",
            {"--logx", "--from", "-5", "--to", "-1", "x"},
            "--logx needs x above 0, and the x range ends at -1"},
        Uso{"LogyWithoutPositiveY",
            {"--logy", "--ymax", "0", "x"},
            "--logy needs y above 0, and --ymax is 0"},
        Uso{"TitleWithoutText", {"x", "--title"}, "--title needs a value"},
        Uso{"ColorUnknown",
            {"--color=sometimes", "x"},
            "--color wants auto, always or never, not 'sometimes'"},
        Uso{"SetWithoutValue",
            {"--set", "a", "x"},
            "--set wants NAME=VALUE, a name of letters, digits and '_' that starts with a letter "
            "or '_', not 'a'"},
        Uso{"SetBadName",
            {"--set", "2a=1", "x"},
            "--set wants NAME=VALUE, a name of letters, digits and '_' that starts with a letter "
            "or '_', not '2a=1'"},
        Uso{"SetTheVariable",
            {"--set", "x=1", "x"},
            "--set cannot give x a value: x is the variable"},
        Uso{"SetTwice", {"--set", "a=1", "--set", "a=2", "x"}, "--set gives a a value twice"},
        Uso{"SetBadValue",
            {"--set", "a=0x1", "x"},
            "--set a wants a finite decimal number no larger than 1e300, not '0x1'"}),
    [](const testing::TestParamInfo<Uso> &info) { return info.param.nombre; });

TEST(Program, HelpAndVersionGoToStandardOutput)
{
    for (const char *opcion : {"--help", "-h"}) {
        const Salida ayuda = ejecuta({opcion});
        EXPECT_EQ(ayuda.estado, 0) << opcion;
        EXPECT_EQ(ayuda.out.rfind("Usage: fxplot [options] FORMULA...\n", 0), 0u) << ayuda.out;
        EXPECT_NE(ayuda.out.find("--ascii"), std::string::npos);
        EXPECT_EQ(ayuda.err, "");
    }
    const Salida version = ejecuta({"x", "--version"});
    EXPECT_EQ(version.estado, 0);
    EXPECT_EQ(version.out, "fxplot " FXPLOT_VERSION "\n");
}

TEST(Program, ReadsTheFormulaAfterDoubleDashOrFromStandardInput)
{
    const std::vector<std::string> tamano{"--width", "40", "--height", "8"};
    auto con = [&](std::vector<std::string> resto) {
        resto.insert(resto.begin(), tamano.begin(), tamano.end());
        return resto;
    };
    const Salida argumento = ejecuta(con({"--", "-x^2"}));
    ASSERT_EQ(argumento.estado, 0) << argumento.err;
    EXPECT_EQ(ejecuta(con({"-"}), "-x^2\n").out, argumento.out);
    EXPECT_EQ(ejecuta(con({"-"}), "-x^2").out, argumento.out);
    EXPECT_NE(ejecuta(con({"--", "x^2"})).out, argumento.out);
}

TEST(Program, DrawsEightyByTwentyFourCellsWhenNotInATerminal)
{
    const Salida s = ejecuta({"sin(x)"});
    ASSERT_EQ(s.estado, 0);
    const std::vector<int> w = anchos(s.out);
    EXPECT_EQ(w.size(), 24u);
    EXPECT_EQ(*std::max_element(w.begin(), w.end()), 80);
}

TEST(Program, WritesTheSvgToAFileOrToStandardOutput)
{
    const std::string ruta = testing::TempDir() + "fxplot_test.svg";
    std::remove(ruta.c_str());
    const Salida archivo = ejecuta({"--svg", ruta, "sin(x)"});
    EXPECT_EQ(archivo.estado, 0);
    EXPECT_EQ(archivo.out, "");
    const std::string svg = lee_archivo(ruta);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<title>f(x) = sin(x)</title>"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(ejecuta({"--svg", "-", "sin(x)"}).out, svg);
    std::remove(ruta.c_str());
}

TEST(Program, ReportsAFailedWrite)
{
    const Salida archivo = ejecuta({"--svg", "/nonexistent/dir/out.svg", "x"});
    EXPECT_EQ(archivo.estado, 1);
    EXPECT_EQ(archivo.err,
              "fxplot: cannot write /nonexistent/dir/out.svg: No such file or directory\n");
    const Salida lleno = ejecuta({"x"}, "", "/dev/full");
    EXPECT_EQ(lleno.estado, 1);
    EXPECT_EQ(lleno.err, "fxplot: cannot write to standard output: No space left on device\n");
}

std::vector<std::string> lineas(const std::string &s)
{
    std::vector<std::string> r;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        r.push_back(l);
    return r;
}

// The first word of a line, such as a y label.
std::string primera_palabra(const std::string &linea)
{
    const std::size_t inicio = linea.find_first_not_of(' ');
    if (inicio == std::string::npos)
        return "";
    return linea.substr(inicio, linea.find(' ', inicio) - inicio);
}

// The words of a line, such as the x labels.
std::vector<std::string> palabras(const std::string &linea)
{
    std::vector<std::string> r;
    std::istringstream in(linea);
    for (std::string p; in >> p;)
        r.push_back(p);
    return r;
}

bool es_numero(const std::string &s)
{
    char *fin = nullptr;
    std::strtod(s.c_str(), &fin);
    return !s.empty() && *fin == '\0';
}

// The picture cut at its frame: the lines above the top border (title,
// legend, the y axis's label), the rows inside the frame, and the lines
// under the bottom border (the x labels first).
struct Partes {
    std::vector<std::string> encima;
    std::vector<std::string> filas;
    std::vector<std::string> debajo;
};

bool es_borde(const std::string &linea)
{
    const std::string p = primera_palabra(linea);
    return p.rfind("┌", 0) == 0 || p.rfind("└", 0) == 0 ||
           (p.size() > 2 && p[0] == '+' && p.back() == '+');
}

Partes partes(const std::string &dibujo)
{
    Partes r;
    int bordes = 0;
    for (const std::string &l : lineas(dibujo)) {
        if (bordes < 2 && es_borde(l)) {
            bordes++;
            continue;
        }
        (bordes == 0 ? r.encima : bordes == 1 ? r.filas : r.debajo).push_back(l);
    }
    return r;
}

// The rows that draw the y = 0 axis: a run of its glyph.
std::vector<std::string> lineas_del_eje(const std::string &dibujo)
{
    std::vector<std::string> r;
    for (const std::string &l : partes(dibujo).filas)
        if (l.find("───") != std::string::npos || l.find("---") != std::string::npos)
            r.push_back(l);
    return r;
}

// Where y = 0 falls in the top or the bottom row, that row's label is 0.
TEST(Labels, TheAxisOfZeroIsLabelledZero)
{
    const std::vector<std::vector<std::string>> casos{
        {"x^2"},
        {"abs(x)"},
        {"sqrt(x)"},
        {"exp(x)"},
        {"--", "-exp(-x*x/2)"},
        {"--ascii", "--width", "60", "--height", "15", "exp(-x*x/2)"},
        {"--width", "40", "--height", "12", "--ymin", "0", "x"},
    };
    for (const std::vector<std::string> &argumentos : casos) {
        const Salida s = ejecuta(argumentos);
        ASSERT_EQ(s.estado, 0) << argumentos.back() << s.err;
        const std::vector<std::string> eje = lineas_del_eje(s.out);
        ASSERT_EQ(eje.size(), 1u) << argumentos.back() << "\n" << s.out;
        EXPECT_EQ(primera_palabra(eje[0]), "0") << argumentos.back() << "\n" << s.out;
    }
}

// With the y range fixed, the rows' values are known: filas rows inside the
// frame, each (ymax - ymin) / filas high. A label at an end of the range may
// round outwards by a quarter of a row.
TEST(Labels, EachNamesAValueOfItsRow)
{
    struct Caso {
        double ymin, ymax;
        std::string formula;
    };
    const Caso casos[] = {
        {-5, 105, "x^2"},        {2020, 2026, "x+2023"},       {1000.5, 1003.7, "x+1002"},
        {-1, 1.0000001, "x/10"}, {-0.05, 1.05, "exp(-x*x/2)"}, {-1e-7, 3e-7, "x*1e-8"}};
    for (const Caso &k : casos) {
        const auto texto = [](double v) {
            char t[32];
            std::snprintf(t, sizeof t, "%.17g", v);
            return std::string(t);
        };
        const int alto = 12, filas = alto - 4; // less the legend, the borders, the x labels
        const Salida s = ejecuta({"--width", "40", "--height", std::to_string(alto), "--ymin",
                                  texto(k.ymin), "--ymax", texto(k.ymax), k.formula});
        ASSERT_EQ(s.estado, 0) << s.err;
        const std::vector<std::string> l = partes(s.out).filas;
        ASSERT_EQ(l.size(), static_cast<std::size_t>(filas));
        const double h = (k.ymax - k.ymin) / filas;
        int rotulos = 0;
        for (int r = 0; r < filas; r++) {
            const std::string p = primera_palabra(l[static_cast<std::size_t>(r)]);
            if (!es_numero(p))
                continue;
            rotulos++;
            const double v = std::strtod(p.c_str(), nullptr);
            const double alto_fila = k.ymax - r * h + (r == 0 ? h / 4 : 0);
            const double bajo_fila = k.ymax - (r + 1) * h - (r == filas - 1 ? h / 4 : 0);
            EXPECT_GE(v, bajo_fila - 1e-9 * h) << k.formula << " row " << r << ": " << p;
            EXPECT_LE(v, alto_fila + 1e-9 * h) << k.formula << " row " << r << ": " << p;
        }
        EXPECT_GE(rotulos, 2) << s.out;
    }
}

// The ends of the x range under the frame, told apart, in plain notation
// where it fits; the y labels likewise.
TEST(Labels, TellTheEndsApart)
{
    struct Caso {
        std::vector<std::string> argumentos;
        std::string izquierda, derecha;
    };
    const Caso casos[] = {
        {{"--from", "2020", "--to", "2026", "x"}, "2020", "2026"},
        {{"--from", "1", "--to", "1.0000001", "x"}, "1", "1.0000001"},
        {{"--to", "12345", "x"}, "-10", "12345"},
        {{"--from", "-0.001", "--to", "0.002", "x"}, "-0.001", "0.002"},
        {{"--from", "1e20", "--to", "3e20", "x"}, "1e+20", "3e+20"},
        {{"--from", "-1234567", "--to", "1234567", "x"}, "-1234567", "1234567"},
    };
    for (const Caso &k : casos) {
        std::vector<std::string> argumentos{"--width", "60", "--height", "10"};
        argumentos.insert(argumentos.end(), k.argumentos.begin(), k.argumentos.end());
        const Salida s = ejecuta(argumentos);
        ASSERT_EQ(s.estado, 0) << s.err;
        const Partes p = partes(s.out);
        const std::vector<std::string> x = palabras(p.debajo.at(0));
        ASSERT_GE(x.size(), 2u) << s.out;
        EXPECT_EQ(x.front(), k.izquierda) << s.out;
        EXPECT_EQ(x.back(), k.derecha) << s.out;
        // y = x: the y labels at the top and the bottom differ too.
        const std::string arriba = primera_palabra(p.filas.front());
        const std::string abajo = primera_palabra(p.filas.back());
        EXPECT_NE(arriba, abajo) << s.out;
    }
}

// A formula with no value anywhere in the range draws nothing, and says so.
TEST(Program, RefusesACurveWithNoValueInTheRange)
{
    const std::string ruta = testing::TempDir() + "fxplot_vacio.svg";
    const std::vector<std::vector<std::string>> casos{
        {"sqrt(-1-x^2)"},
        {"--from", "-10", "--to", "-1", "sqrt(x)"},
        {"--svg", ruta, "log(-1-x*x)"},
        {"sin(x)", "sqrt(-1-x^2)"},
    };
    for (const std::vector<std::string> &argumentos : casos) {
        std::remove(ruta.c_str());
        const Salida s = ejecuta(argumentos);
        EXPECT_EQ(s.estado, 1) << argumentos.back();
        EXPECT_EQ(s.out, "");
        EXPECT_NE(s.err.find("fxplot: " + argumentos.back() + " has no finite value for x from"),
                  std::string::npos)
            << s.err;
        EXPECT_FALSE(std::ifstream(ruta).good()) << "an SVG file was written";
    }
}

// Growth that is no pole is shown whole: x^x reaches 1e10 at x = 10, and the
// range reaches it with nothing left out. Between the poles of tan(x)^2 the
// curve keeps most of the height.
TEST(AutomaticRange, ShowsContinuousGrowthWholeAndPolesByTheirBulk)
{
    const Salida xx = ejecuta({"--width", "60", "--height", "15", "x^x"});
    ASSERT_EQ(xx.estado, 0);
    EXPECT_GE(std::strtod(primera_palabra(partes(xx.out).filas[0]).c_str(), nullptr), 1e10)
        << xx.out;
    EXPECT_EQ(xx.out.find("↑"), std::string::npos) << xx.out;
    const Salida tan2 = ejecuta({"--width", "60", "--height", "15", "tan(x)^2"});
    ASSERT_EQ(tan2.estado, 0);
    const double arriba = std::strtod(primera_palabra(partes(tan2.out).filas[0]).c_str(), nullptr);
    EXPECT_GT(arriba, 5) << tan2.out;
    EXPECT_LT(arriba, 50) << tan2.out;
    EXPECT_NE(tan2.out.find("↑"), std::string::npos) << tan2.out;
}

bool solo_ascii(const std::string &s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

TEST(Program, DrawsBrailleOnlyWhereTheLocaleIsUtf8)
{
    for (const char *local : {"C", "POSIX", "de_DE.ISO-8859-1"}) {
        const Salida s = ejecuta({"--width", "40", "--height", "8", "x", "0-x"}, "", nullptr,
                                 Entorno{local, nullptr});
        ASSERT_EQ(s.estado, 0) << local;
        EXPECT_TRUE(solo_ascii(s.out)) << local << "\n" << s.out;
        EXPECT_EQ(s.out, ejecuta({"--ascii", "--width", "40", "--height", "8", "x", "0-x"}).out);
    }
    const Salida utf8 =
        ejecuta({"--width", "40", "--height", "8", "x"}, "", nullptr, Entorno{"C.UTF-8", nullptr});
    EXPECT_NE(utf8.out.find("⠁"), std::string::npos) << utf8.out;
    // An SVG picture is UTF-8 whatever the locale.
    EXPECT_EQ(ejecuta({"--svg", "-", "x"}, "", nullptr, Entorno{"C", nullptr}).out,
              ejecuta({"--svg", "-", "x"}).out);
}

// Blanks around a number count for nothing, on either side.
TEST(Program, ReadsNumbersWithBlanksAroundThem)
{
    const Salida sin = ejecuta({"--width", "40", "--height", "8", "--from", "-5", "x"});
    ASSERT_EQ(sin.estado, 0);
    for (const char *desde : {" -5", "-5 ", "  -5\t", "-5.", "-5e0", "-.5e1"}) {
        const Salida s = ejecuta({"--width", "40", "--height", "8", "--from", desde, "x"});
        EXPECT_EQ(s.estado, 0) << "'" << desde << "' " << s.err;
        EXPECT_EQ(s.out, sin.out) << "'" << desde << "'";
    }
}

bool tiene_color(const std::string &s) { return s.find("\x1b[") != std::string::npos; }

TEST(Color, OnlyWhenAskedOrOnATerminal)
{
    const std::vector<std::string> tamano{"--width", "40", "--height", "8"};
    const auto con = [&](std::vector<std::string> resto) {
        resto.insert(resto.begin(), tamano.begin(), tamano.end());
        return resto;
    };
    const Salida siempre = ejecuta(con({"--color=always", "x", "0-x"}));
    EXPECT_NE(siempre.out.find("\x1b[34m"), std::string::npos) << siempre.out;
    EXPECT_NE(siempre.out.find("\x1b[31m"), std::string::npos) << siempre.out;
    // NO_COLOR counts only where colour is automatic.
    EXPECT_EQ(ejecuta(con({"--color=always", "x", "0-x"}), "", nullptr, {"C.UTF-8", "1"}).out,
              siempre.out);
    const Salida nunca = ejecuta(con({"--color", "never", "x", "0-x"}));
    const Salida automatico = ejecuta(con({"x", "0-x"})); // standard output is a file
    EXPECT_FALSE(tiene_color(nunca.out)) << nunca.out;
    EXPECT_EQ(automatico.out, nunca.out);
    EXPECT_EQ(ejecuta(con({"--color=auto", "x", "0-x"})).out, nunca.out);
    // Without the colour codes, the same picture.
    std::string limpio;
    for (std::size_t i = 0; i < siempre.out.size(); i++) {
        if (siempre.out[i] == '\x1b')
            i = siempre.out.find('m', i);
        else
            limpio += siempre.out[i];
    }
    EXPECT_EQ(limpio, nunca.out);
}

// The curves are drawn in order: where two curves share cells, the later
// one's colour shows.
TEST(Color, TheLaterCurveColoursASharedCell)
{
    const Salida s = ejecuta({"--width", "40", "--height", "8", "--color=always", "x", "x"});
    ASSERT_EQ(s.estado, 0);
    const std::string dibujo = s.out.substr(s.out.find('\n') + 1); // after the legend
    EXPECT_EQ(dibujo.find("\x1b[34m"), std::string::npos) << s.out;
    EXPECT_NE(dibujo.find("\x1b[31m"), std::string::npos) << s.out;
}

// One y range covers all the curves.
TEST(SeveralCurves, ShareOneRangeThatCoversThemAll)
{
    const Salida s = ejecuta({"--width", "50", "--height", "12", "sin(x)", "10*cos(x)"});
    ASSERT_EQ(s.estado, 0) << s.err;
    const Partes p = partes(s.out);
    ASSERT_EQ(p.encima.size() + p.filas.size() + p.debajo.size() + 2, 12u);
    EXPECT_EQ(palabras(p.encima.at(0)),
              (std::vector<std::string>{"───", "sin(x)", "─*─", "10*cos(x)"}));
    EXPECT_GE(std::strtod(primera_palabra(p.filas.front()).c_str(), nullptr), 10) << s.out;
    EXPECT_LE(std::strtod(primera_palabra(p.filas.back()).c_str(), nullptr), -10) << s.out;
}

// The legend stays within the width, cutting formulas short.
TEST(SeveralCurves, LegendFitsTheWidth)
{
    const std::string larga = "x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x";
    const Salida s = ejecuta({"--width", "40", "--height", "8", larga, "sin(x)", larga});
    ASSERT_EQ(s.estado, 0) << s.err;
    for (int w : anchos(s.out))
        EXPECT_LE(w, 40) << s.out;
    EXPECT_NE(lineas(s.out)[0].find("…"), std::string::npos) << s.out;
}

// The wider language, and constants given with --set: the same picture as
// the formula with their values written in (under one title, which stands
// for the legend that would name the formulas).
TEST(Language, TakesNamesBlanksAndConstants)
{
    const std::vector<std::string> tamano{"--width", "50", "--height", "10", "--title", "f"};
    const auto dibujo = [&](std::vector<std::string> resto) {
        resto.insert(resto.begin(), tamano.begin(), tamano.end());
        const Salida s = ejecuta(resto);
        EXPECT_EQ(s.estado, 0) << resto.back() << s.err;
        return s.out;
    };
    struct Par {
        std::vector<std::string> con_nombres;
        std::vector<std::string> escrita;
    };
    const Par pares[] = {
        {{"--set", "a=2", "--set", "b=0.5", "a*sin(b*x)"}, {"2*sin(0.5*x)"}},
        {{"--set", "pi=3", "pi*x"}, {"3*x"}}, // the caller's names come first
        {{"--set", "k_2= -1.5e1 ", "x+k_2"}, {"x+-15"}},
        {{"sin( x ) * 2"}, {"sin(x)*2"}},
        {{"if(x<0, -x, x^2)"}, {"abs(x)*(x<0)+x^2*(x>=0)"}},
    };
    for (const Par &p : pares)
        EXPECT_EQ(dibujo(p.con_nombres), dibujo(p.escrita)) << p.con_nombres.back();
    const Salida desconocido = ejecuta({"--set", "a=1", "b*x"});
    EXPECT_EQ(desconocido.estado, 255);
    EXPECT_EQ(desconocido.err, "fxplot: " + bloque("Unknown Name", "b*x", 0));
}

double numero(const std::string &s) { return std::strtod(s.c_str(), nullptr); }

// The curves without poles are shown whole beside curves with poles, and so
// are curves of huge finite values.
TEST(AutomaticRange, NeverCutsACurveWithoutPoles)
{
    struct Caso {
        std::vector<std::string> argumentos;
        double arriba, abajo; // the top and bottom rows' labels reach them at least
    };
    const Caso casos[] = {
        {{"tan(x)", "x^2"}, 100, 0},
        {{"1/x", "x"}, 10, -10},
        {{"1e300*x"}, 1e301, -1e301},
        {{"--from", "-1", "--to", "1", "1e308*x"}, 1e308, -1e308},
        {{"--from", "-1", "--to", "1", "1.7e308*x", "0-1.7e308*x"}, 1.7e308, -1.7e308},
    };
    for (const Caso &k : casos) {
        std::vector<std::string> argumentos{"--width", "60", "--height", "16"};
        argumentos.insert(argumentos.end(), k.argumentos.begin(), k.argumentos.end());
        const Salida s = ejecuta(argumentos);
        ASSERT_EQ(s.estado, 0) << s.err;
        EXPECT_EQ(s.err, "") << k.argumentos.back();
        const Partes p = partes(s.out);
        EXPECT_GE(numero(primera_palabra(p.filas.front())), k.arriba) << s.out;
        EXPECT_LE(numero(primera_palabra(p.filas.back())), k.abajo) << s.out;
    }
    // Where showing it whole would crush the curve with poles, the range
    // cuts it, and says so.
    const Salida cortada = ejecuta({"--width", "60", "--height", "16", "tan(x)", "1000*x"});
    EXPECT_EQ(cortada.estado, 0);
    EXPECT_EQ(cortada.err, "fxplot: the y range cuts 1000*x short, or the curves with poles "
                           "would have under a twelfth of the height; --ymin and --ymax set it\n");
    EXPECT_LT(numero(primera_palabra(partes(cortada.out).filas.front())), 1000);
}

// The braille cells of a picture's rows: for each, its row and its dots.
struct Celda {
    std::size_t fila;
    unsigned puntos;
};
std::vector<Celda> celdas_braille(const std::vector<std::string> &filas)
{
    std::vector<Celda> r;
    for (std::size_t f = 0; f < filas.size(); f++) {
        const std::string &l = filas[f];
        for (std::size_t i = 0; i + 2 < l.size(); i++) {
            const auto b = [&](std::size_t k) { return static_cast<unsigned char>(l[i + k]); };
            if (b(0) == 0xE2 && (b(1) & 0xFC) == 0xA0) // U+2800 to U+28FF
                r.push_back({f, ((b(1) & 3u) << 6) | (b(2) & 0x3Fu)});
        }
    }
    return r;
}

// A constant, up to rounding, takes one row of dots, even on a dot's border.
TEST(Picture, DrawsAConstantInOneRowOfDots)
{
    for (const char *formula : {"sin(x)^2+cos(x)^2", "1e-14*x+1", "0.5"}) {
        const Salida s = ejecuta({"--width", "40", "--height", "10", formula});
        ASSERT_EQ(s.estado, 0);
        std::vector<std::pair<std::size_t, unsigned>> filas_de_puntos;
        for (const Celda &c : celdas_braille(partes(s.out).filas))
            for (unsigned fila = 0; fila < 4; fila++) {
                const unsigned bits[] = {0x09, 0x12, 0x24, 0xC0}; // both columns of each row
                if (c.puntos & bits[fila])
                    filas_de_puntos.push_back({c.fila, fila});
            }
        ASSERT_FALSE(filas_de_puntos.empty()) << formula;
        std::sort(filas_de_puntos.begin(), filas_de_puntos.end());
        EXPECT_EQ(filas_de_puntos.front(), filas_de_puntos.back()) << formula << "\n" << s.out;
    }
}

// Without colour the curves are told apart by their marks: a sample of each
// in the legend, each different, and each curve's mark in the picture,
// in braille and in ASCII, whatever takes the colour away.
TEST(Marks, TellTheCurvesApartWithoutColour)
{
    struct Caso {
        const char *que;
        std::vector<std::string> opciones;
        Entorno entorno;
        std::vector<std::string> muestras;
    };
    const std::vector<std::string> braille{"───", "─*─", "─o─", "─#─", "─@─", "─$─", "─%─", "─&─"};
    const Entorno utf8{"C.UTF-8", nullptr};
    const std::vector<std::string> ascii{"---", "-*-", "-o-", "-#-", "-@-", "-$-", "-%-", "-&-"};
    const Caso casos[] = {
        {"--color never", {"--color", "never"}, utf8, braille},
        {"NO_COLOR", {}, Entorno{"C.UTF-8", "1"}, braille},
        {"a file", {}, utf8, braille},
        {"LC_ALL=C", {}, Entorno{"C", nullptr}, ascii},
        {"--ascii", {"--ascii"}, utf8, ascii},
    };
    std::vector<std::string> formulas;
    for (int k = 0; k < 8; k++)
        formulas.push_back("x+" + std::to_string(3 * k - 10));
    for (const Caso &c : casos) {
        std::vector<std::string> argumentos{"--width", "100", "--height", "30"};
        argumentos.insert(argumentos.end(), c.opciones.begin(), c.opciones.end());
        argumentos.insert(argumentos.end(), formulas.begin(), formulas.end());
        const Salida s = ejecuta(argumentos, "", nullptr, c.entorno);
        ASSERT_EQ(s.estado, 0) << c.que;
        EXPECT_FALSE(tiene_color(s.out)) << c.que;
        const Partes p = partes(s.out);
        std::vector<std::string> leyenda;
        for (const std::string &l : p.encima)
            for (const std::string &w : palabras(l))
                leyenda.push_back(w);
        std::vector<std::string> esperada;
        for (std::size_t k = 0; k < formulas.size(); k++) {
            esperada.push_back(c.muestras[k]);
            esperada.push_back(formulas[k]);
        }
        EXPECT_EQ(leyenda, esperada) << c.que;
        std::string filas;
        for (const std::string &l : p.filas)
            filas += l.substr(l.find_first_of("|│┤+") + 1) + "\n";
        for (const char *marca : {"*", "o", "#", "@", "$", "%", "&"})
            EXPECT_GE(std::count(filas.begin(), filas.end(), marca[0]), 5)
                << c.que << ": " << marca << "\n"
                << s.out;
    }
}

// The mark of a curve sits on it: on a line of known slope, in the row and
// the column where the line runs.
TEST(Marks, StandOnTheirCurve)
{
    const Salida s = ejecuta({"--width", "70", "--height", "24", "--ascii", "--ymin", "-10",
                              "--ymax", "10", "x*0", "x"});
    ASSERT_EQ(s.estado, 0);
    const Partes p = partes(s.out);
    const int filas = static_cast<int>(p.filas.size());
    int marcas = 0;
    for (int r = 0; r < filas; r++) {
        const std::string &l = p.filas[static_cast<std::size_t>(r)];
        const std::size_t borde = l.find_first_of("|+", l.find_first_not_of(" -0123456789."));
        for (std::size_t c = l.find('*', borde); c != std::string::npos; c = l.find('*', c + 1)) {
            const int columna = static_cast<int>(c - borde - 1);
            const double x =
                -10 + (columna + 0.5) * 20.0 / static_cast<double>(l.size() - borde - 2);
            const double y = 10 - (r + 0.5) * 20.0 / filas;
            EXPECT_NEAR(x, y, 20.0 / filas) << s.out;
            marcas++;
        }
    }
    EXPECT_GE(marcas, 5) << s.out;
}

// The eighth colour shows on light and dark backgrounds alike.
TEST(Color, TheEighthCurveIsBrightBlue)
{
    std::vector<std::string> argumentos{"--width", "100", "--height", "20", "--color=always"};
    for (int k = 0; k < 8; k++)
        argumentos.push_back("x+" + std::to_string(k));
    const Salida s = ejecuta(argumentos);
    const std::string leyenda = lineas(s.out).at(0);
    for (const char *codigo : {"34", "31", "32", "35", "33", "36", "90", "94"})
        EXPECT_NE(leyenda.find(std::string("\x1b[") + codigo + "m"), std::string::npos) << codigo;
    EXPECT_EQ(s.out.find("\x1b[37m"), std::string::npos);
}

// The title, the legend, the axes' labels and the frame all count toward the
// height; what leaves no row for the curves is refused, with the reason.
TEST(Size, TextsCountTowardTheHeight)
{
    struct Caso {
        std::vector<std::string> argumentos;
        int lineas;        // of the picture, or 0 when refused
        std::string error; // the refusal
    };
    const std::vector<std::string> ocho{"x", "x+1", "x+2", "x+3", "x+4", "x+5", "x+6", "x+7"};
    const auto con = [](std::vector<std::string> a, const std::vector<std::string> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Caso casos[] = {
        {con({"--width", "30", "--height", "8"}, ocho), 8, ""},
        {con({"--width", "30", "--height", "5"}, ocho), 0,
         "fxplot: --height 5 leaves no room for the curves after the legend (3 lines), the frame "
         "and its x labels (3 lines)\n"},
        {{"--width", "30", "--height", "5", "x"}, 5, ""},
        {{"--width", "30", "--height", "5", "--title", "T", "x"}, 5, ""},
        {{"--width", "30", "--height", "6", "--title", "T", "--xlabel", "s", "--ylabel", "m", "x"},
         0,
         "fxplot: --height 6 leaves no room for the curves after the title (1 line), the y "
         "axis's label (1 line), the x axis's label (1 line), the frame and its x labels (3 "
         "lines)\n"},
        {{"--width", "30", "--height", "7", "--title", "T", "--xlabel", "s", "--ylabel", "m", "x"},
         7,
         ""},
        {con({"--width", "40", "--height", "12", "--title", "T", "--xlabel", "s", "--ylabel", "m"},
             ocho),
         12, ""},
        {{"--width", "30", "--height", "5", "--output", "-", "--title", "T", "--xlabel", "s", "x",
          "x/2"},
         0,
         "fxplot: --height 5 leaves no room for the curves after the title, the "
         "legend, the x axis's label, the x labels and the margins\n"},
    };
    for (const Caso &k : casos) {
        const Salida s = ejecuta(k.argumentos);
        EXPECT_EQ(s.err, k.error) << k.argumentos.back();
        if (k.lineas == 0) {
            EXPECT_EQ(s.estado, 2);
            EXPECT_EQ(s.out, "");
            continue;
        }
        EXPECT_EQ(s.estado, 0);
        const std::vector<int> w = anchos(s.out);
        EXPECT_EQ(static_cast<int>(w.size()), k.lineas) << s.out;
        for (int n : w)
            EXPECT_LE(n, 40) << s.out;
    }
}

// A title and the axes' labels in their places: the title centred over the
// frame, the y axis's label above the y labels, the x axis's label under
// the x labels; each cut short, marked, when longer than the picture.
TEST(Texts, TitleAndAxesLabelsInTheirPlaces)
{
    const Salida s = ejecuta({"--width", "40", "--height", "12", "--title", "Waves", "--xlabel",
                              "time (s)", "--ylabel", "volts", "sin(x)", "cos(x)"});
    ASSERT_EQ(s.estado, 0) << s.err;
    const Partes p = partes(s.out);
    ASSERT_EQ(p.encima.size(), 3u) << s.out;
    EXPECT_EQ(p.encima[0], std::string(9 + 1 + (29 - 5) / 2, ' ') + "Waves");
    EXPECT_EQ(palabras(p.encima[1]), (std::vector<std::string>{"───", "sin(x)", "─*─", "cos(x)"}));
    EXPECT_EQ(p.encima[2], "volts");
    ASSERT_EQ(p.debajo.size(), 2u) << s.out;
    EXPECT_EQ(p.debajo[1], std::string(9 + 1 + (29 - 8) / 2, ' ') + "time (s)");
    const std::string largo(60, 'a');
    const Salida cortado = ejecuta({"--width", "40", "--height", "12", "--title", largo, "x"});
    EXPECT_EQ(lineas(cortado.out).at(0), std::string(39, 'a') + "…");
}

// --logx and --logy: ticks at powers of ten, samples even in log x, what is
// not above 0 left out with a note.
TEST(LogAxes, TicksAtPowersOfTenAndNotes)
{
    const Salida s = ejecuta({"--width", "60", "--height", "14", "--logx", "--logy", "--from",
                              "0.01", "--to", "100", "x^-2"});
    ASSERT_EQ(s.estado, 0) << s.err;
    EXPECT_EQ(s.err, "");
    const Partes p = partes(s.out);
    EXPECT_EQ(palabras(p.debajo[0]), (std::vector<std::string>{"0.01", "0.1", "1", "10", "100"}));
    std::vector<std::string> y;
    for (const std::string &l : p.filas)
        if (es_numero(primera_palabra(l)))
            y.push_back(primera_palabra(l));
    EXPECT_EQ(y, (std::vector<std::string>{"10000", "100", "1", "0.01", "0.0001"}));
    // x^-2 is a straight line from the top left to the bottom right corner.
    const std::vector<Celda> celdas = celdas_braille(p.filas);
    ASSERT_FALSE(celdas.empty());
    EXPECT_EQ(celdas.front().fila, 0u);
    EXPECT_EQ(celdas.back().fila, p.filas.size() - 1);
    struct Nota {
        std::vector<std::string> argumentos;
        std::string err;
    };
    const Nota notas[] = {
        {{"--logx", "log10(x)"},
         "fxplot: --logx leaves out x not above 0: x runs from 0.01 to 10 (--from sets it)\n"},
        {{"--logy", "sin(x)"},
         "fxplot: --logy leaves out the values of sin(x) that are not above 0\n"},
        {{"--logy", "--ymin", "-1", "exp(x)"},
         "fxplot: --logy leaves out y not above 0: the low end of y is automatic\n"},
    };
    for (const Nota &n : notas) {
        const Salida r = ejecuta(n.argumentos);
        EXPECT_EQ(r.estado, 0);
        EXPECT_EQ(r.err, n.err);
    }
    const Salida nada = ejecuta({"--logy", "0-exp(x)"});
    EXPECT_EQ(nada.estado, 1);
    EXPECT_EQ(nada.err, "fxplot: 0-exp(x) has no finite positive value for x from -10 to 10\n");
}

// exp(x) on a log y axis is a straight line: its rows fall evenly.
TEST(LogAxes, ExpIsAStraightLine)
{
    const Salida s = ejecuta({"--width", "60", "--height", "14", "--ascii", "--logy", "exp(x)"});
    ASSERT_EQ(s.estado, 0);
    const Partes p = partes(s.out);
    const int filas = static_cast<int>(p.filas.size());
    for (int r = 0; r < filas; r++) {
        const std::string &l = p.filas[static_cast<std::size_t>(r)];
        const std::size_t borde = l.find_first_of("|+", l.find_first_not_of(" -0123456789.e"));
        const std::size_t c = l.find_first_of("'.:", borde + 1);
        if (c == std::string::npos)
            continue;
        const double hecha =
            static_cast<double>(c - borde - 1) / static_cast<double>(l.size() - borde - 2);
        const double esperada = 1 - (r + 0.5) / filas; // from the bottom left to the top right
        EXPECT_NEAR(hecha, esperada, 1.5 / filas) << s.out;
    }
}

// PNG and PDF from the name's extension, --svg included; a file that
// cannot be written is reported.
TEST(Program, WritesPngAndPdfByTheirNames)
{
    struct Caso {
        std::vector<std::string> argumentos;
        std::string ruta;
        std::string comienzo;
    };
    const std::string dir = testing::TempDir();
    const Caso casos[] = {
        {{"--output", dir + "fxplot_test.png"}, dir + "fxplot_test.png", "\x89PNG\r\n\x1a\n"},
        {{"--svg", dir + "fxplot_alias.PNG"}, dir + "fxplot_alias.PNG", "\x89PNG\r\n\x1a\n"},
        {{"--output", dir + "fxplot_test.pdf"}, dir + "fxplot_test.pdf", "%PDF-"},
        {{"--output", dir + "fxplot_test.svg"}, dir + "fxplot_test.svg", "<?xml"},
    };
    for (const Caso &c : casos) {
        std::remove(c.ruta.c_str());
        std::vector<std::string> argumentos = c.argumentos;
        argumentos.push_back("sin(x)");
        const Salida s = ejecuta(argumentos);
        EXPECT_EQ(s.estado, 0) << s.err;
        EXPECT_EQ(s.out, "");
        EXPECT_EQ(lee_archivo(c.ruta).substr(0, c.comienzo.size()), c.comienzo) << c.ruta;
        std::remove(c.ruta.c_str());
    }
    for (const char *ruta : {"/nonexistent/dir/out.png", "/nonexistent/dir/out.pdf"}) {
        const Salida s = ejecuta({"--output", ruta, "x"});
        EXPECT_EQ(s.estado, 1);
        EXPECT_EQ(s.err,
                  std::string("fxplot: cannot write ") + ruta + ": No such file or directory\n");
    }
}

} // namespace
