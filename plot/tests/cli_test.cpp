// Runs fxplot end to end: its pictures against golden files, its error
// blocks, its refusals of bad options, and where its output goes.
//
// The golden files are the pictures as checked by eye. After a deliberate
// change of the drawing, FXPLOT_UPDATE_GOLDEN=1 rewrites them from the
// program; look at every one before committing it.
#include <gtest/gtest.h>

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

// Runs fxplot with the arguments, the text as standard input, and its two
// outputs in files, which cannot fill up as a pipe can; salida, when given,
// replaces standard output (such as /dev/full).
Salida ejecuta(const std::vector<std::string> &argumentos, const std::string &entrada = "",
               const char *salida = nullptr)
{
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
        execv(FXPLOT_PATH, argv.data());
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
        Dibujo{"fixed_range", {"--ymin", "-4", "--ymax", "4", "--from", "-8", "x"}}),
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

INSTANTIATE_TEST_SUITE_P(
    Blocks, BadFormula,
    testing::Values(
        FormulaMala{"TwoErrors",
                    {"sinx"},
                    "",
                    bloque("Missing Operator", "sinx", 3) + bloque("Missing Argument", "sinx", 0)},
        FormulaMala{"CaretUnderTheOperator",
                    {"--svg", "-", "2+*3"},
                    "",
                    bloque("Missing First Operator", "2+*3", 2)},
        FormulaMala{"Empty", {""}, "", bloque("Bad Tree", "", 0)},
        FormulaMala{"FromStandardInput",
                    {"-"},
                    "2 + 3\r\nx\n",
                    bloque("Unknow Function", "2 + 3", 1) + bloque("Missing Operator", "2 + 3", 1) +
                        bloque("Missing Argument", "2 + 3", 1)},
        FormulaMala{"EmptyStandardInput", {"-"}, "", bloque("Bad Tree", "", 0)}),
    [](const testing::TestParamInfo<FormulaMala> &info) { return info.param.nombre; });

std::string suma_de_x(int veces)
{
    std::string s = "x";
    for (int i = 1; i < veces; i++)
        s += "+x";
    return s;
}

TEST(Program, RefusesAFormulaOverTheLibrarysLimit)
{
    const std::string larga = suma_de_x(512); // 1023 characters, the most allowed
    for (const auto &[argumento, entrada] : std::vector<std::pair<std::string, std::string>>{
             {larga + "x", ""}, {"-", larga + "+\n"}, {"-", std::string(100000, '1')}}) {
        const Salida s = ejecuta({argumento}, entrada);
        EXPECT_EQ(s.estado, 255);
        EXPECT_EQ(s.err, "fxplot: a formula may hold at most 1023 characters\n");
        EXPECT_EQ(s.out, "");
    }
    // The longest formula is drawn, from the command line as from standard
    // input, as the same line written short.
    const std::vector<std::string> opciones{"--width", "40", "--height", "8"};
    const auto con = [&](const std::string &formula) {
        std::vector<std::string> r = opciones;
        r.push_back(formula);
        return r;
    };
    const Salida corta = ejecuta(con("512*x"));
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
    EXPECT_EQ(s.err.substr(primera.size(), 31), "Usage: fxplot [options] FORMULA");
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.estado, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Usage,
    testing::Values(
        Uso{"XRangeBackwards",
            {"--from", "5", "--to", "1", "x"},
            "the x range is empty: --from must be below --to"},
        Uso{"XRangeEmpty",
            {"--from", "3", "--to", "3", "x"},
            "the x range is empty: --from must be below --to"},
        Uso{"YRangeBackwards",
            {"--ymin", "1", "--ymax", "-1", "x"},
            "the y range is empty: --ymin must be below --ymax"},
        Uso{"FromNotANumber",
            {"--from", "abc", "x"},
            "--from wants a finite number no larger than 1e300, not 'abc'"},
        Uso{"ToTrailingJunk",
            {"--to", "1.5x", "x"},
            "--to wants a finite number no larger than 1e300, not '1.5x'"},
        Uso{"YminInfinite",
            {"--ymin", "inf", "x"},
            "--ymin wants a finite number no larger than 1e300, not 'inf'"},
        Uso{"YmaxNan",
            {"--ymax", "nan", "x"},
            "--ymax wants a finite number no larger than 1e300, not 'nan'"},
        Uso{"ToTooLarge",
            {"--to", "1e301", "x"},
            "--to wants a finite number no larger than 1e300, not '1e301'"},
        Uso{"FromEmpty",
            {"--from", "", "x"},
            "--from wants a finite number no larger than 1e300, not ''"},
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
        Uso{"TwoFormulas",
            {"2", "+", "3"},
            "one formula only, but '+' follows it (a formula holds no blanks)"}),
    [](const testing::TestParamInfo<Uso> &info) { return info.param.nombre; });

TEST(Program, HelpAndVersionGoToStandardOutput)
{
    const Salida ayuda = ejecuta({"--help"});
    EXPECT_EQ(ayuda.estado, 0);
    EXPECT_EQ(ayuda.out.rfind("Usage: fxplot [options] FORMULA\n", 0), 0u) << ayuda.out;
    EXPECT_NE(ayuda.out.find("--ascii"), std::string::npos);
    EXPECT_EQ(ayuda.err, "");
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

} // namespace
