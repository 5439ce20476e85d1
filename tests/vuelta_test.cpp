// The round trip of function_text: a handle's text, compiled by
// function_create_names with the same table, gives the same bits as the
// handle at every point, and its own text again. Over the formulas of the
// test suite (every string literal of tests/ and fuzz/ that compiles), the
// fuzz target's corpus, the benchmark's long formula and random formulas,
// and over the derivatives of all of them.
#include "funcion.h"
#include "larga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

double suma_doble(const double *a, void *) { return a[0] + 2 * a[1]; }
double mas_uno(const double *a, void *) { return a[0] + 1; }
double siete(const double *, void *) { return 7; }
double tres(const double *a, void *) { return a[0] + 2 * a[1] - a[2]; }

struct s_tabla {
    const function_name *nombres;
    size_t cuantos;
    std::vector<size_t> variables; // the entries of its variables
};

// names_test's table, whose constant sin hides the built-in, the fuzz
// target's, and x alone, with which function_create's texts read back.
const function_name tabla_nombres[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"k", FUNCTION_CONSTANT, 2.5, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"f", FUNCTION_CALLBACK, 0.0, 2, suma_doble, nullptr},
    {"g", FUNCTION_CALLBACK, 0.0, 1, mas_uno, nullptr},
    {"h", FUNCTION_CALLBACK, 0.0, 0, siete, nullptr},
    {"sin", FUNCTION_CONSTANT, 4.0, 0, nullptr, nullptr},
};
const function_name tabla_fuzz[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"c", FUNCTION_CONSTANT, 0.75, 0, nullptr, nullptr},
    {"f", FUNCTION_CALLBACK, 0.0, 3, tres, nullptr},
};
const function_name solo_x[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};

const s_tabla nombres{tabla_nombres, std::size(tabla_nombres), {0, 2}};
const s_tabla fuzz{tabla_fuzz, std::size(tabla_fuzz), {0, 1}};
const s_tabla clasica{solo_x, 1, {0}};

int informes = 0;
void cuenta(const char *, int) { informes++; }

bool acepta(function_handle h)
{
    informes = 0;
    function_syntax_check(h, cuenta);
    return informes == 0;
}

std::string texto_de(function_handle h)
{
    std::string t(function_text(h, nullptr, 0) + 1, '\0');
    t.resize(function_text(h, t.data(), t.size()));
    return t;
}

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// x and y; the special values among ordinary ones.
const double puntos[][2] = {{0.5, 3.0},
                            {-1.25, 0.1},
                            {2.0, -7.5},
                            {0.0, -0.0},
                            {-0.0, 0.0},
                            {nan, 1.0},
                            {1.0, -nan},
                            {inf, -inf},
                            {1e300, 1e-300},
                            {0.7, 0.7},
                            {-3.0, 4.0},
                            {5e-324, 12.0},
                            {0x1.6a09e667f3bcdp0, -2.0}};

struct s_recuento {
    int comprobadas = 0;
    size_t mas_largo = 0; // the longest text read back
};

void vuelta(function_handle h, const s_tabla &t, const std::string &de, s_recuento &r)
{
    const std::string texto = texto_de(h);
    r.mas_largo = std::max(r.mas_largo, texto.size());
    function_handle otra = function_create_names(texto.c_str(), t.nombres, t.cuantos);
    EXPECT_TRUE(acepta(otra)) << de << " wrote " << texto;
    EXPECT_EQ(texto_de(otra), texto) << de;
    int distintos = 0;
    for (const auto &p : puntos) {
        const double a = function_calculate_values(p, h), b = function_calculate_values(p, otra);
        if (!iguales(a, b) && distintos++ < 2)
            ADD_FAILURE() << de << " wrote " << texto << ": at (" << p[0] << ", " << p[1] << ") "
                          << a << " and " << b;
    }
    function_destroy(otra);
    r.comprobadas++;
}

// The round trip of h and of its derivatives, first and second, by each
// variable of its table; a derivative with no derivative is left out.
void con_derivadas(function_handle h, const s_tabla &t, const std::string &de, s_recuento &r)
{
    vuelta(h, t, de, r);
    for (size_t e : t.variables) {
        function_handle d = function_derivative(h, e);
        if (acepta(d)) {
            vuelta(d, t, "d" + std::to_string(e) + " " + de, r);
            function_handle d2 = function_derivative(d, t.variables.back());
            if (acepta(d2))
                vuelta(d2, t, "d2 " + de, r);
            function_destroy(d2);
        }
        function_destroy(d);
    }
}

// Each text, with function_create and with either table, where accepted.
s_recuento por_todas_las_tablas(const std::vector<std::string> &textos)
{
    s_recuento r;
    for (const std::string &texto : textos) {
        if (texto.size() <= FUNCTION_MAX_TEXT) { // the most function_create takes
            function_handle h = function_create(texto.c_str());
            if (acepta(h))
                con_derivadas(h, clasica, "'" + texto + "' (function_create)", r);
            function_destroy(h);
        }
        for (const s_tabla *t : {&nombres, &fuzz}) {
            function_handle h = function_create_names(texto.c_str(), t->nombres, t->cuantos);
            if (acepta(h))
                con_derivadas(h, *t, "'" + texto + "'", r);
            function_destroy(h);
        }
    }
    return r;
}

std::string lee(const std::filesystem::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The string literals of a C++ source, escapes read.
std::vector<std::string> literales(const std::string &fuente)
{
    std::vector<std::string> r;
    for (size_t i = 0; i < fuente.size(); i++) {
        if (fuente[i] == '\'' && i + 2 < fuente.size()) // a character literal
            i += fuente[i + 1] == '\\' ? 3 : 2;
        if (i >= fuente.size() || fuente[i] != '"')
            continue;
        std::string s;
        for (i++; i < fuente.size() && fuente[i] != '"' && fuente[i] != '\n'; i++) {
            if (fuente[i] == '\\' && i + 1 < fuente.size()) {
                const char c = fuente[++i];
                s += c == 't' ? '\t' : c == 'n' ? '\n' : c;
            } else {
                s += fuente[i];
            }
        }
        r.push_back(s);
    }
    return r;
}

TEST(RoundTrip, OfTheTestSuitesFormulas)
{
    std::set<std::string> textos;
    for (const char *carpeta : {"tests", "fuzz"})
        for (const auto &e :
             std::filesystem::directory_iterator(std::filesystem::path(FXCALC_FUENTES) / carpeta))
            if (e.path().extension() == ".cpp" || e.path().extension() == ".c")
                for (const std::string &l : literales(lee(e.path())))
                    textos.insert(l);
    const s_recuento r = por_todas_las_tablas({textos.begin(), textos.end()});
    EXPECT_GT(r.comprobadas, 1000);
    std::cout << textos.size() << " literals, " << r.comprobadas
              << " texts read back, the longest of " << r.mas_largo << " characters\n";
}

TEST(RoundTrip, OfTheFuzzCorpus)
{
    std::vector<std::string> textos;
    for (const auto &e : std::filesystem::directory_iterator(std::filesystem::path(FXCALC_FUENTES) /
                                                             "fuzz/corpus/formula"))
        textos.push_back(lee(e.path()));
    const s_recuento r = por_todas_las_tablas(textos);
    EXPECT_GT(r.comprobadas, 100);
}

// Its derivatives' texts are longer than function_create reads.
TEST(RoundTrip, OfTheLongFormula)
{
    function_handle h = function_create(formula_larga().c_str());
    ASSERT_TRUE(acepta(h));
    s_recuento r;
    con_derivadas(h, clasica, "the long formula", r);
    EXPECT_EQ(r.comprobadas, 3);
    EXPECT_GT(r.mas_largo, 4 * FUNCTION_MAX_TEXT);
    function_destroy(h);
}

// A random formula of the wider language, with signs, parentheses and
// calls where they fall; bounded recursion, in the test only.
std::string aleatoria(std::mt19937_64 &azar, int profundidad)
{
    static const char *const hojas[] = {"x",  "y", "k",     "pi",     "e",     "0",
                                        ".5", "2", "1e300", "3e-310", "1e999", "h()"};
    static const char *const binarios[] = {
        "+", "-", "*", "/", "^", "<", "<=", ">", ">=", "==", "!=", "&&", "||"};
    static const char *const funciones[] = {"sqrt", "Abs",  "log",  "EXP", "tanh",  "Sin",
                                            "cos",  "atan", "cbrt", "erf", "floor", "g"};
    static const char *const dos[] = {"atan2", "hypot", "pow", "fmod", "min", "max", "f"};
    const auto de = [&](const auto &lista) { return lista[azar() % std::size(lista)]; };
    if (profundidad == 0)
        return de(hojas);
    switch (azar() % 8) {
    case 0:
        return std::string(azar() % 2   ? "-"
                           : azar() % 2 ? "+"
                                        : "!") +
               aleatoria(azar, profundidad - 1);
    case 1:
        return "(" + aleatoria(azar, profundidad - 1) + ")";
    case 2:
        return std::string(de(funciones)) + "(" + aleatoria(azar, profundidad - 1) + ")";
    case 3:
        return std::string(de(dos)) + "(" + aleatoria(azar, profundidad - 1) + ", " +
               aleatoria(azar, profundidad - 1) + ")";
    case 4:
        return "if(" + aleatoria(azar, profundidad - 1) + "," + aleatoria(azar, profundidad - 1) +
               "," + aleatoria(azar, profundidad - 1) + ")";
    case 5:
        return de(hojas);
    default:
        return aleatoria(azar, profundidad - 1) + de(binarios) + aleatoria(azar, profundidad - 1);
    }
}

TEST(RoundTrip, OfRandomFormulas)
{
    std::mt19937_64 azar(1221);
    std::vector<std::string> textos;
    for (int i = 0; i < 3000; i++)
        textos.push_back(aleatoria(azar, 1 + i % 5));
    s_recuento r;
    for (const std::string &texto : textos) {
        function_handle h =
            function_create_names(texto.c_str(), tabla_nombres, std::size(tabla_nombres));
        if (acepta(h))
            con_derivadas(h, nombres, "'" + texto + "'", r);
        function_destroy(h);
    }
    EXPECT_GT(r.comprobadas, 5000);
}

} // namespace
