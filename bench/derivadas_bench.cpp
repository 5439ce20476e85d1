// The cost of derivatives: function_derivative against function_create_names
// of the same formula (and of the derivative's own text), and the
// derivative's evaluation, one value at a time and in bulk, against the
// same derivative written in C++ (derivadas_nativas.cpp). Before timing,
// the derivatives' values are held against the C++ ones; after, each pair's
// ratio is printed.
#include "derivadas_nativas.h"
#include "funcion.h"
#include "larga.h"
#include "nativas_nombres.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct s_derivable {
    const char *nombre;
    std::string texto;
    std::vector<function_name> tabla; // its variables first, x the first of all
    size_t variables;
    s_derivada_nativa nativa; // its derivative by x
};

function_name variable(const char *n) { return {n, FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}; }
function_name constante(const char *n, double v)
{
    return {n, FUNCTION_CONSTANT, v, 0, nullptr, nullptr};
}

std::string producto()
{
    std::string p = "(x+1)";
    for (int k = 2; k <= factores_producto; k++)
        p += "*(x+" + std::to_string(k) + ")";
    return p;
}

const std::vector<s_derivable> &derivables()
{
    static const std::vector<s_derivable> lista = {
        {"wave",
         "a*sin(b*x)+c",
         {variable("x"), constante("a", constante_a), constante("b", constante_b),
          constante("c", constante_c)},
         1,
         derivada_onda},
        {"norm3",
         "sqrt(x*x+y*y+z*z)",
         {variable("x"), variable("y"), variable("z")},
         3,
         derivada_norma},
        {"five",
         "(x-u)*(y-z)/sqrt((x-u)*(x-u)+(y-z)*(y-z)+w*w)+log(1+x*x+y*y)*cos(u*z-w)+exp(-w*w/2)",
         {variable("x"), variable("y"), variable("z"), variable("u"), variable("w")},
         5,
         derivada_cinco},
        {"gauss", "exp(-x*x/2)", {variable("x")}, 1, derivada_campana},
        {"product20", producto(), {variable("x")}, 1, derivada_producto},
        {"long1000", formula_larga(), {variable("x")}, 1, derivada_larga},
    };
    return lista;
}

constexpr size_t puntos = 4096;

// Point k's value of variable j, in [-0.5, 1.5): inside every formula's
// domain, as the long formula's square roots take x from -1 on.
const std::vector<std::vector<double>> &columnas()
{
    static const std::vector<std::vector<double>> c = [] {
        std::vector<std::vector<double>> c(5, std::vector<double>(puntos));
        std::uint64_t s = 314159;
        for (std::vector<double> &v : c)
            for (double &x : v) {
                s = s * 6364136223846793005u + 1442695040888963407u;
                x = 2.0 * (s >> 11) * 0x1p-53 - 0.5;
            }
        return c;
    }();
    return c;
}

// Point k, its variables side by side.
std::vector<double> punto(size_t k)
{
    std::vector<double> p;
    for (const std::vector<double> &c : columnas())
        p.push_back(c[k]);
    return p;
}

function_handle compila(const s_derivable &f)
{
    return function_create_names(f.texto.c_str(), f.tabla.data(), f.tabla.size());
}

std::string texto_de(function_handle h)
{
    std::string t(function_text(h, nullptr, 0) + 1, '\0');
    t.resize(function_text(h, t.data(), t.size()));
    return t;
}

void deriva(benchmark::State &st, const s_derivable *f)
{
    function_handle h = compila(*f);
    for (auto _ : st)
        function_destroy(function_derivative(h, 0));
    function_destroy(h);
}

void compila_formula(benchmark::State &st, const s_derivable *f)
{
    for (auto _ : st)
        function_destroy(compila(*f));
}

// function_create_names of the derivative's text.
void compila_derivada(benchmark::State &st, const s_derivable *f)
{
    function_handle h = compila(*f), d = function_derivative(h, 0);
    const std::string texto = texto_de(d);
    for (auto _ : st)
        function_destroy(function_create_names(texto.c_str(), f->tabla.data(), f->tabla.size()));
    function_destroy(d);
    function_destroy(h);
}

void uno(benchmark::State &st, const s_derivable *f)
{
    function_handle h = compila(*f), d = function_derivative(h, 0);
    std::vector<std::vector<double>> p;
    for (size_t k = 0; k < 1024; k++)
        p.push_back(punto(k));
    size_t i = 0;
    for (auto _ : st) {
        double r = function_calculate_values(p[i++ & 1023].data(), d);
        benchmark::DoNotOptimize(r);
    }
    function_destroy(d);
    function_destroy(h);
}

void uno_cpp(benchmark::State &st, const s_derivable *f)
{
    std::vector<std::vector<double>> p;
    for (size_t k = 0; k < 1024; k++)
        p.push_back(punto(k));
    size_t i = 0;
    for (auto _ : st) {
        double r = f->nativa(p[i++ & 1023].data());
        benchmark::DoNotOptimize(r);
    }
}

void bloque(benchmark::State &st, const s_derivable *f)
{
    function_handle h = compila(*f), d = function_derivative(h, 0);
    const double *c[5];
    for (size_t j = 0; j < 5; j++)
        c[j] = columnas()[j].data();
    std::vector<double> fx(puntos);
    for (auto _ : st) {
        function_calculate_many_values(c, fx.data(), puntos, d);
        benchmark::DoNotOptimize(fx.data());
    }
    st.SetItemsProcessed(st.iterations() * puntos);
    function_destroy(d);
    function_destroy(h);
}

void bloque_cpp(benchmark::State &st, const s_derivable *f)
{
    std::vector<double> p(5 * puntos), fx(puntos);
    for (size_t k = 0; k < puntos; k++)
        for (size_t j = 0; j < 5; j++)
            p[5 * k + j] = columnas()[j][k];
    for (auto _ : st) {
        for (size_t k = 0; k < puntos; k++)
            fx[k] = f->nativa(&p[5 * k]);
        benchmark::DoNotOptimize(fx.data());
    }
    st.SetItemsProcessed(st.iterations() * puntos);
}

// The derivative's values against the C++ ones: within 1e-12 of their
// size, as the two compute the same derivative in other orders.
bool concuerdan()
{
    bool bien = true;
    for (const s_derivable &f : derivables()) {
        function_handle h = compila(f), d = function_derivative(h, 0);
        static int informes;
        informes = 0;
        function_syntax_check(d, [](const char *mensaje, int posicion) {
            std::fprintf(stderr, "%s at %d\n", mensaje, posicion);
            informes++;
        });
        bien = bien && informes == 0;
        for (size_t k = 0; k < puntos && informes < 3; k++) {
            const std::vector<double> p = punto(k);
            const double a = function_calculate_values(p.data(), d), b = f.nativa(p.data());
            if (!(std::fabs(a - b) <= 1e-12 * (1 + std::fabs(b)))) {
                std::fprintf(stderr, "%s at point %zu: %.17g, and in C++ %.17g\n", f.nombre, k, a,
                             b);
                informes++;
                bien = false;
            }
        }
        function_destroy(d);
        function_destroy(h);
    }
    return bien;
}

// Keeps each run's time, for the ratios printed after the table.
class s_informe : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> tiempos;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            tiempos[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

void registra(const char *que, const s_derivable &f,
              void (*medida)(benchmark::State &, const s_derivable *))
{
    benchmark::RegisterBenchmark((std::string(que) + "/" + f.nombre).c_str(), medida, &f);
}

void razon(const s_informe &i, const std::string &a, const std::string &b, const char *que)
{
    const auto x = i.tiempos.find(a), y = i.tiempos.find(b);
    if (x != i.tiempos.end() && y != i.tiempos.end())
        std::printf("%-28s %-12s %6.2f\n", a.c_str(), que, x->second / y->second);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!concuerdan()) {
        std::fprintf(stderr, "derivatives disagree: no benchmark run\n");
        return 1;
    }
    for (const s_derivable &f : derivables()) {
        registra("derive", f, deriva);
        registra("compile", f, compila_formula);
        registra("compile_derivative", f, compila_derivada);
        registra("eval", f, uno);
        registra("eval_cpp", f, uno_cpp);
        registra("bulk", f, bloque);
        registra("bulk_cpp", f, bloque_cpp);
    }
    s_informe informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    std::printf("\nratios, one run:\n");
    for (const s_derivable &f : derivables()) {
        const std::string n = std::string("/") + f.nombre;
        razon(informe, "derive" + n, "compile" + n, "/compile");
        razon(informe, "derive" + n, "compile_derivative" + n, "/its text");
        razon(informe, "eval" + n, "eval_cpp" + n, "/C++");
        razon(informe, "bulk" + n, "bulk_cpp" + n, "/C++");
    }
    benchmark::Shutdown();
    return 0;
}
