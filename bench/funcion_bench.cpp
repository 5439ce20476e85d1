// Compile, check and evaluation times of funcion for a fixed set of formulas,
// beside the same formulas as native C++ and, when available, muparser.
#include "funcion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef FXCALC_CON_MUPARSER
#include <muParser.h>
#endif

namespace {

// The formulas mean the same in every grammar measured here: no chained "^"
// and no sign in front of a power.
struct s_formula {
    const char *nombre;
    std::string texto;
    double (*nativa)(double);
};

// Term k of the long formula, as text and as code; terms alternate in sign.
std::string termino_texto(int k)
{
    const std::string c = std::to_string(k);
    switch (k % 4) {
    case 0:
        return "sin(x*" + c + ")/" + c;
    case 1:
        return "sqrt(x+" + c + ")*" + c;
    case 2:
        return "(x-" + c + ")/(x*x+" + c + ")";
    default:
        return "exp(-x/" + c + ")";
    }
}

double termino_nativo(int k, double x)
{
    const double c = k;
    switch (k % 4) {
    case 0:
        return std::sin(x * c) / c;
    case 1:
        return std::sqrt(x + c) * c;
    case 2:
        return (x - c) / (x * x + c);
    default:
        return std::exp(-(x / c));
    }
}

constexpr int terminos_largos = 75; // 996 characters

std::string formula_larga()
{
    std::string s = termino_texto(1);
    for (int k = 2; k <= terminos_largos; k++)
        s.append(k % 2 ? "+" : "-").append(termino_texto(k));
    return s;
}

double larga_nativa(double x)
{
    double r = termino_nativo(1, x);
    for (int k = 2; k <= terminos_largos; k++)
        r = k % 2 ? r + termino_nativo(k, x) : r - termino_nativo(k, x);
    return r;
}

const std::vector<s_formula> &formulas()
{
    static const std::vector<s_formula> lista = {
        {"square", "x^2+1", [](double x) { return std::pow(x, 2.0) + 1; }},
        {"poly", "2*(x+1)^2", [](double x) { return 2 * std::pow(x + 1, 2.0); }},
        {"trig", "sin(x)*2+cos(x)", [](double x) { return std::sin(x) * 2 + std::cos(x); }},
        {"rational", "(x+1)*(x-1)/(x*x+1)",
         [](double x) { return (x + 1) * (x - 1) / (x * x + 1); }},
        {"roots", "sqrt(abs(x-2))+log(x+1)",
         [](double x) { return std::sqrt(std::fabs(x - 2)) + std::log(x + 1); }},
        {"gauss", "exp(-x*x/2)", [](double x) { return std::exp(-(x * x / 2)); }},
        {"mixed80",
         "sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+log(x+2)^2-tanh(x-1)*3+x^3/10-2",
         [](double x) {
             return std::sqrt(x * x + 1) / (1 + std::fabs(std::sin(x))) -
                    std::exp(-(x / 4)) * std::cos(2 * x) + std::pow(std::log(x + 2), 2.0) -
                    std::tanh(x - 1) * 3 + std::pow(x, 3.0) / 10 - 2;
         }},
        {"long1000", formula_larga(), larga_nativa},
    };
    return lista;
}

std::string repite(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// Formulas of growing length in three shapes, for how compile time grows:
// a flat chain, nested parentheses, and a right edge as deep as the nesting.
const std::vector<s_formula> &formas()
{
    static const std::vector<s_formula> lista = [] {
        std::vector<s_formula> v;
        for (int k : {31, 127, 511})
            v.push_back({"chain", "x" + repite("+x", k), nullptr});
        for (int k : {31, 127, 511})
            v.push_back({"nested", repite("(", k) + "x" + repite(")", k), nullptr});
        for (int k : {15, 63, 255})
            v.push_back({"edge", repite("1-(", k) + "x" + repite(")", k), nullptr});
        return v;
    }();
    return lista;
}

// Evaluation points in [0, 4), fixed so that every run sees the same ones.
const std::vector<double> &equis()
{
    static const std::vector<double> xs = [] {
        std::vector<double> v(1024);
        std::uint32_t s = 12345;
        for (double &x : v) {
            s = s * 1664525u + 1013904223u;
            x = 4.0 * (s >> 8) / double(1u << 24);
        }
        return v;
    }();
    return xs;
}

int errores_vistos;
void cuenta_error(const char *, int) { errores_vistos++; }

void compila(benchmark::State &st, const s_formula *f)
{
    for (auto _ : st)
        function_destroy(function_create(f->texto.c_str()));
}

void comprueba(benchmark::State &st, const s_formula *f)
{
    function_handle h = function_create(f->texto.c_str());
    for (auto _ : st)
        function_syntax_check(h, cuenta_error);
    function_destroy(h);
}

void calcula(benchmark::State &st, const s_formula *f)
{
    function_handle h = function_create(f->texto.c_str());
    const std::vector<double> &xs = equis();
    size_t i = 0;
    for (auto _ : st) {
        double r = function_calculate(xs[i++ & 1023], h);
        benchmark::DoNotOptimize(r);
    }
    function_destroy(h);
}

void nativa(benchmark::State &st, const s_formula *f)
{
    const std::vector<double> &xs = equis();
    size_t i = 0;
    for (auto _ : st) {
        double r = f->nativa(xs[i++ & 1023]);
        benchmark::DoNotOptimize(r);
    }
}

#ifdef FXCALC_CON_MUPARSER
// muparser parses on the first Eval after SetExpr, so both are timed.
void mu_compila(benchmark::State &st, const s_formula *f)
{
    mu::Parser p;
    double x = 1.0;
    p.DefineVar("x", &x);
    for (auto _ : st) {
        p.SetExpr(f->texto);
        benchmark::DoNotOptimize(p.Eval());
    }
}

void mu_calcula(benchmark::State &st, const s_formula *f)
{
    mu::Parser p;
    double x = 1.0;
    p.DefineVar("x", &x);
    p.SetExpr(f->texto);
    p.Eval();
    const std::vector<double> &xs = equis();
    size_t i = 0;
    for (auto _ : st) {
        x = xs[i++ & 1023];
        double r = p.Eval();
        benchmark::DoNotOptimize(r);
    }
}

double mu_valor(const std::string &texto, double x)
{
    mu::Parser p;
    p.DefineVar("x", &x);
    p.SetExpr(texto);
    return p.Eval();
}
#endif

bool cerca(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(a)); }

// Every formula must compile cleanly and agree with its native code and with
// muparser up to rounding (the compiler may turn a native pow(x, 2.0) into
// x*x); a benchmark of different results would measure nothing.
bool concuerdan()
{
    bool bien = true;
    for (const s_formula &f : formulas()) {
        function_handle h = function_create(f.texto.c_str());
        errores_vistos = 0;
        function_syntax_check(h, cuenta_error);
        for (size_t i = 0; errores_vistos == 0 && i < equis().size(); i++) {
            const double x = equis()[i], v = function_calculate(x, h);
            double otro = f.nativa(x);
            const char *quien = "native code";
#ifdef FXCALC_CON_MUPARSER
            if (cerca(v, otro)) {
                otro = mu_valor(f.texto, x);
                quien = "muparser";
            }
#endif
            if (!cerca(v, otro)) {
                std::fprintf(stderr, "%s at x=%.17g: funcion %.17g, %s %.17g\n", f.nombre, x, v,
                             quien, otro);
                bien = false;
                break;
            }
        }
        if (errores_vistos != 0) {
            std::fprintf(stderr, "%s: the check reports %d errors\n", f.nombre, errores_vistos);
            bien = false;
        }
        function_destroy(h);
    }
    return bien;
}

void registra(const char *que, const s_formula &f,
              void (*medida)(benchmark::State &, const s_formula *))
{
    std::string nombre = que;
    nombre.append("/").append(f.nombre);
    if (f.nativa == nullptr) // a shape, named by its length
        nombre.append("/").append(std::to_string(f.texto.size()));
    benchmark::RegisterBenchmark(nombre.c_str(), medida, &f);
}

void registra_todo()
{
    for (const s_formula &f : formulas()) {
        registra("compile/funcion", f, compila);
        registra("check/funcion", f, comprueba);
        registra("eval/funcion", f, calcula);
        registra("eval/native", f, nativa);
#ifdef FXCALC_CON_MUPARSER
        registra("compile/muparser", f, mu_compila);
        registra("eval/muparser", f, mu_calcula);
#endif
    }
    for (const s_formula &f : formas())
        registra("compile", f, compila);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!concuerdan()) {
        std::fprintf(stderr, "formulas disagree: no benchmark run\n");
        return 1;
    }
    registra_todo();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
