// Compile, check and evaluation times of funcion for a fixed set of formulas,
// beside the same formulas as native C++ and, when available, muparser,
// exprtk and tinyexpr; evaluation over blocks of x values, and of one handle
// from several threads at once.
#include "funcion.h"
#include "larga.h"
#include "nativas.h"
#include "nombres_bench.h"

#include <benchmark/benchmark.h>
#include <sched.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef FXCALC_CON_MUPARSER
#include <muParser.h>
#endif
#ifdef FXCALC_CON_EXPRTK
#include "peer_exprtk.h"
#endif
#ifdef FXCALC_CON_TINYEXPR
#include <tinyexpr.h>
#endif

namespace {

using s_formula = s_formula_medida;

const std::vector<s_formula> &formulas() { return formulas_medidas(); }

std::string repite(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// Formulas of 63, 255 and 1023 characters (the longest a text may be) in
// three shapes, for how compile time grows with length and how each shape
// compares with the flat chain at the same length: a flat chain, nested
// parentheses, and a right edge as deep as the nesting.
const std::vector<s_formula> &formas()
{
    static const std::vector<s_formula> lista = [] {
        std::vector<s_formula> v;
        for (int k : {31, 127, 511})
            v.push_back({"chain", "x" + repite("+x", k), {}});
        for (int k : {31, 127, 511})
            v.push_back({"nested", repite("(", k) + "x" + repite(")", k), {}});
        for (int k : {15, 63, 255})
            v.push_back({"edge", repite("1-(", k) + "1-x" + repite(")", k), {}});
        return v;
    }();
    return lista;
}

// The block of the bulk benchmarks; its first 1024 points are those of equis().
constexpr size_t tam_bloque = 4096;

// n evaluation points in [0, 4), fixed so that every run sees the same ones.
std::vector<double> puntos(size_t n)
{
    std::vector<double> v(n);
    std::uint32_t s = 12345;
    for (double &x : v) {
        s = s * 1664525u + 1013904223u;
        x = 4.0 * (s >> 8) / double(1u << 24);
    }
    return v;
}

// The same with all 53 bits of a double: points of 24 bits have exact
// squares, and these show what a square costs where x*x is not pow's result.
std::vector<double> puntos_precisos(size_t n)
{
    std::vector<double> v(n);
    std::uint64_t s = 12345;
    for (double &x : v) {
        s = s * 6364136223846793005u + 1442695040888963407u;
        x = 4.0 * (s >> 11) * 0x1p-53;
    }
    return v;
}

const std::vector<double> &equis_precisas()
{
    static const std::vector<double> xs = puntos_precisos(tam_bloque);
    return xs;
}

// The points of the benchmarks of one call at a time, taken in turn.
const std::vector<double> &equis()
{
    static const std::vector<double> xs = puntos(1024);
    return xs;
}

const std::vector<double> &equis_bloque()
{
    static const std::vector<double> xs = puntos(tam_bloque);
    return xs;
}

// The CPUs this process may run on. The thread benchmark goes up to as many
// threads, so that a run pinned to one core with taskset times one thread.
int cpus_disponibles()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 1;
    return CPU_COUNT(&cpus);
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

void calcula_en(benchmark::State &st, const s_formula *f, const std::vector<double> &xs)
{
    function_handle h = function_create(f->texto.c_str());
    size_t i = 0;
    for (auto _ : st) {
        double r = function_calculate(xs[i++ & 1023], h);
        benchmark::DoNotOptimize(r);
    }
    function_destroy(h);
}

void nativa_en(benchmark::State &st, const s_formula *f, const std::vector<double> &xs)
{
    size_t i = 0;
    for (auto _ : st) {
        double r = f->nativa.uno(xs[i++ & 1023]);
        benchmark::DoNotOptimize(r);
    }
}

void calcula(benchmark::State &st, const s_formula *f) { calcula_en(st, f, equis()); }
void nativa(benchmark::State &st, const s_formula *f) { nativa_en(st, f, equis()); }
void calcula_preciso(benchmark::State &st, const s_formula *f)
{
    calcula_en(st, f, equis_precisas());
}
void nativa_precisa(benchmark::State &st, const s_formula *f)
{
    nativa_en(st, f, equis_precisas());
}

// The bulk benchmarks evaluate the whole block, or its first n values, per
// iteration and count the values as items, so that items_per_second gives
// the time per value.
void cuenta_valores(benchmark::State &st, size_t n = tam_bloque)
{
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(n));
}

void muchos_de(benchmark::State &st, const s_formula *f, size_t n,
               const std::vector<double> &xs = equis_bloque())
{
    function_handle h = function_create(f->texto.c_str());
    std::vector<double> fx(n);
    for (auto _ : st) {
        function_calculate_many(xs.data(), fx.data(), n, h);
        benchmark::DoNotOptimize(fx.data());
        benchmark::ClobberMemory();
    }
    cuenta_valores(st, n);
    function_destroy(h);
}

void bucle_de(benchmark::State &st, const s_formula *f, size_t n)
{
    function_handle h = function_create(f->texto.c_str());
    const std::vector<double> &xs = equis_bloque();
    std::vector<double> fx(n);
    for (auto _ : st) {
        for (size_t i = 0; i < n; i++)
            fx[i] = function_calculate(xs[i], h);
        benchmark::DoNotOptimize(fx.data());
        benchmark::ClobberMemory();
    }
    cuenta_valores(st, n);
    function_destroy(h);
}

void muchos(benchmark::State &st, const s_formula *f) { muchos_de(st, f, tam_bloque); }
void bucle(benchmark::State &st, const s_formula *f) { bucle_de(st, f, tam_bloque); }

// The fewest values for which function_calculate_many must not lose to a loop.
constexpr size_t pocos = 16;
void muchos_pocos(benchmark::State &st, const s_formula *f) { muchos_de(st, f, pocos); }
void bucle_pocos(benchmark::State &st, const s_formula *f) { bucle_de(st, f, pocos); }

void nativa_bloque_en(benchmark::State &st, const s_formula *f, const std::vector<double> &xs)
{
    std::vector<double> fx(tam_bloque);
    for (auto _ : st) {
        f->nativa.muchos(xs.data(), fx.data(), tam_bloque);
        benchmark::DoNotOptimize(fx.data());
        benchmark::ClobberMemory();
    }
    cuenta_valores(st);
}

void nativa_bloque(benchmark::State &st, const s_formula *f)
{
    nativa_bloque_en(st, f, equis_bloque());
}
void muchos_precisos(benchmark::State &st, const s_formula *f)
{
    muchos_de(st, f, tam_bloque, equis_precisas());
}
void nativa_bloque_precisa(benchmark::State &st, const s_formula *f)
{
    nativa_bloque_en(st, f, equis_precisas());
}

// One handle shared by every thread, each thread reading the points from its
// own offset. Only timed: the values are checked single-threaded at start-up,
// and concurrent evaluation is the library's tests' to check.
function_handle compartida;

void hilos(benchmark::State &st, const s_formula *f)
{
    if (st.thread_index() == 0)
        compartida = function_create(f->texto.c_str());
    const std::vector<double> &xs = equis();
    size_t i = size_t(st.thread_index()) * 128;
    for (auto _ : st) {
        double r = function_calculate(xs[i++ & 1023], compartida);
        benchmark::DoNotOptimize(r);
    }
    st.SetItemsProcessed(st.iterations());
    if (st.thread_index() == 0)
        function_destroy(compartida);
}

// The formulas in x through function_create_names with x its only variable
// and function_calculate_values, to set beside function_create and
// function_calculate: what the wider language costs a formula that needs
// none of it.
const function_name solo_x[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};

function_handle crea_solo_x(const s_formula &f)
{
    return function_create_names(f.texto.c_str(), solo_x, 1);
}

void compila_solo_x(benchmark::State &st, const s_formula *f)
{
    for (auto _ : st)
        function_destroy(crea_solo_x(*f));
}

void calcula_solo_x(benchmark::State &st, const s_formula *f)
{
    function_handle h = crea_solo_x(*f);
    const std::vector<double> &xs = equis();
    size_t i = 0;
    for (auto _ : st) {
        double r = function_calculate_values(&xs[i++ & 1023], h);
        benchmark::DoNotOptimize(r);
    }
    function_destroy(h);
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

// muparser's bulk mode: x is an array, and Eval(results, n) reads x[i] for
// results[i]. Debian's muparser spreads it over OpenMP threads, as many as
// the process has CPUs; the counter "cpus" tells how many that was.
void mu_bloque(benchmark::State &st, const s_formula *f)
{
    std::vector<double> xs = equis_bloque();
    std::vector<double> fx(tam_bloque);
    mu::Parser p;
    p.DefineVar("x", xs.data());
    p.SetExpr(f->texto);
    p.Eval(fx.data(), int(tam_bloque));
    for (auto _ : st) {
        p.Eval(fx.data(), int(tam_bloque));
        benchmark::DoNotOptimize(fx.data());
        benchmark::ClobberMemory();
    }
    cuenta_valores(st);
    st.counters["cpus"] = cpus_disponibles();
}

// f at every x, one Eval at a time or in bulk mode; empty if muparser
// rejects the formula.
std::vector<double> mu_valores(const std::string &texto, const std::vector<double> &xs)
{
    try {
        mu::Parser p;
        double x = 0.0;
        p.DefineVar("x", &x);
        p.SetExpr(texto);
        std::vector<double> v;
        for (double xi : xs) {
            x = xi;
            v.push_back(p.Eval());
        }
        return v;
    } catch (const mu::Parser::exception_type &e) {
        std::fprintf(stderr, "muparser: %s\n", e.GetMsg().c_str());
        return {};
    }
}

std::vector<double> mu_valores_bloque(const std::string &texto, std::vector<double> xs)
{
    try {
        mu::Parser p;
        std::vector<double> v(xs.size());
        p.DefineVar("x", xs.data());
        p.SetExpr(texto);
        p.Eval(v.data(), int(v.size()));
        return v;
    } catch (const mu::Parser::exception_type &e) {
        std::fprintf(stderr, "muparser: %s\n", e.GetMsg().c_str());
        return {};
    }
}
#endif

#ifdef FXCALC_CON_EXPRTK
// A fresh expression per compile, registered with a symbol table holding x;
// the parser is made once, as muparser's is.
void ex_compila(benchmark::State &st, const s_formula *f)
{
    s_exprtk *e = exprtk_crea();
    for (auto _ : st)
        benchmark::DoNotOptimize(exprtk_compila(e, f->texto.c_str()));
    exprtk_destruye(e);
}

void ex_calcula(benchmark::State &st, const s_formula *f)
{
    s_exprtk *e = exprtk_crea();
    exprtk_compila(e, f->texto.c_str());
    const std::vector<double> &xs = equis();
    size_t i = 0;
    for (auto _ : st) {
        double r = exprtk_calcula(xs[i++ & 1023], e);
        benchmark::DoNotOptimize(r);
    }
    exprtk_destruye(e);
}

void ex_bucle(benchmark::State &st, const s_formula *f)
{
    s_exprtk *e = exprtk_crea();
    exprtk_compila(e, f->texto.c_str());
    const std::vector<double> &xs = equis_bloque();
    std::vector<double> fx(tam_bloque);
    for (auto _ : st) {
        exprtk_calcula_muchos(xs.data(), fx.data(), tam_bloque, e);
        benchmark::DoNotOptimize(fx.data());
        benchmark::ClobberMemory();
    }
    cuenta_valores(st);
    exprtk_destruye(e);
}

// f at every x, one call at a time or in exprtk's loop; empty if exprtk
// rejects the formula.
std::vector<double> ex_valores(const std::string &texto, const std::vector<double> &xs,
                               bool en_bucle)
{
    s_exprtk *e = exprtk_crea();
    std::vector<double> v;
    if (exprtk_compila(e, texto.c_str())) {
        v.resize(xs.size());
        if (en_bucle)
            exprtk_calcula_muchos(xs.data(), v.data(), xs.size(), e);
        for (size_t i = 0; !en_bucle && i < xs.size(); i++)
            v[i] = exprtk_calcula(xs[i], e);
    }
    exprtk_destruye(e);
    return v;
}
#endif

#ifdef FXCALC_CON_TINYEXPR
void tiny_compila(benchmark::State &st, const s_formula *f)
{
    double x = 1.0;
    const te_variable variables[] = {{"x", &x, TE_VARIABLE, nullptr}};
    for (auto _ : st) {
        te_expr *e = te_compile(f->texto.c_str(), variables, 1, nullptr);
        benchmark::DoNotOptimize(e);
        te_free(e);
    }
}

void tiny_calcula(benchmark::State &st, const s_formula *f)
{
    double x = 1.0;
    const te_variable variables[] = {{"x", &x, TE_VARIABLE, nullptr}};
    te_expr *e = te_compile(f->texto.c_str(), variables, 1, nullptr);
    const std::vector<double> &xs = equis();
    size_t i = 0;
    for (auto _ : st) {
        x = xs[i++ & 1023];
        double r = te_eval(e);
        benchmark::DoNotOptimize(r);
    }
    te_free(e);
}

// f at every x; empty if tinyexpr rejects the formula.
std::vector<double> tiny_valores(const std::string &texto, const std::vector<double> &xs)
{
    double x = 0.0;
    const te_variable variables[] = {{"x", &x, TE_VARIABLE, nullptr}};
    int error = 0;
    te_expr *e = te_compile(texto.c_str(), variables, 1, &error);
    std::vector<double> v;
    for (size_t i = 0; e != nullptr && i < xs.size(); i++) {
        x = xs[i];
        v.push_back(te_eval(e));
    }
    if (e == nullptr)
        std::fprintf(stderr, "tinyexpr: error at character %d\n", error);
    te_free(e);
    return v;
}
#endif

bool cerca(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(a)); }

// The values of one formula at every point by another library or way.
struct s_valores {
    const char *quien;
    std::vector<double> v; // empty: the formula was rejected
};

std::vector<double> nativa_valores(const s_formula &f, const std::vector<double> &xs)
{
    std::vector<double> v;
    for (double x : xs)
        v.push_back(f.nativa.uno(x));
    return v;
}

std::vector<double> nativa_valores_bloque(const s_formula &f, const std::vector<double> &xs)
{
    std::vector<double> v(xs.size());
    f.nativa.muchos(xs.data(), v.data(), xs.size());
    return v;
}

std::vector<s_valores> valores_ajenos(const s_formula &f, const std::vector<double> &xs)
{
    std::vector<s_valores> r;
    r.push_back({"native code", nativa_valores(f, xs)});
    r.push_back({"native loop", nativa_valores_bloque(f, xs)});
#ifdef FXCALC_CON_MUPARSER
    r.push_back({"muparser", mu_valores(f.texto, xs)});
    r.push_back({"muparser bulk", mu_valores_bloque(f.texto, xs)});
#endif
#ifdef FXCALC_CON_EXPRTK
    r.push_back({"exprtk", ex_valores(f.texto, xs, false)});
    r.push_back({"exprtk loop", ex_valores(f.texto, xs, true)});
#endif
#ifdef FXCALC_CON_TINYEXPR
    r.push_back({"tinyexpr", tiny_valores(f.texto, xs)});
#endif
    return r;
}

// Whether otro has funcion's values v: exactly, or up to rounding.
bool coincide(const s_formula &f, const std::vector<double> &v, const s_valores &otro, bool exacto)
{
    if (otro.v.size() != v.size()) {
        std::fprintf(stderr, "%s: %s rejects it\n", f.nombre, otro.quien);
        return false;
    }
    for (size_t i = 0; i < v.size(); i++) {
        if (exacto ? otro.v[i] != v[i] : !cerca(v[i], otro.v[i])) {
            std::fprintf(stderr, "%s at x=%.17g: funcion %.17g, %s %.17g\n", f.nombre,
                         equis_bloque()[i], v[i], otro.quien, otro.v[i]);
            return false;
        }
    }
    return true;
}

// funcion's values of one formula at every point, after a clean check.
bool valores_funcion(const s_formula &f, std::vector<double> &v, std::vector<double> &muchos)
{
    function_handle h = function_create(f.texto.c_str());
    errores_vistos = 0;
    function_syntax_check(h, cuenta_error);
    const std::vector<double> &xs = equis_bloque();
    if (errores_vistos == 0) {
        for (double x : xs)
            v.push_back(function_calculate(x, h));
        muchos.resize(xs.size());
        function_calculate_many(xs.data(), muchos.data(), xs.size(), h);
    } else {
        std::fprintf(stderr, "%s: the check reports %d errors\n", f.nombre, errores_vistos);
    }
    function_destroy(h);
    return errores_vistos == 0;
}

// Every formula must compile cleanly in every library and agree with funcion
// at every point: function_calculate_many bit for bit, as its header
// promises; native code and the peers up to rounding (the compiler, muparser
// and exprtk turn a pow(x, 2.0) into x*x). A benchmark of different results
// would measure nothing.
bool concuerdan()
{
    bool bien = true;
    for (const s_formula &f : formulas()) {
        std::vector<double> v, muchos;
        if (!valores_funcion(f, v, muchos)) {
            bien = false;
            continue;
        }
        bien = coincide(f, v, {"function_calculate_many", muchos}, true) && bien;
        for (const s_valores &otro : valores_ajenos(f, equis_bloque()))
            bien = coincide(f, v, otro, false) && bien;
    }
    return bien;
}

// Each formula in x must compile cleanly through function_create_names with
// x its only variable and give function_create's values bit for bit.
bool concuerdan_solo_x()
{
    bool bien = true;
    const std::vector<double> &xs = equis_bloque();
    for (const s_formula &f : formulas()) {
        function_handle h = function_create(f.texto.c_str());
        std::vector<double> v;
        for (double x : xs)
            v.push_back(function_calculate(x, h));
        function_destroy(h);
        h = crea_solo_x(f);
        errores_vistos = 0;
        function_syntax_check(h, cuenta_error);
        std::vector<double> w;
        for (size_t i = 0; errores_vistos == 0 && i < xs.size(); i++)
            w.push_back(function_calculate_values(&xs[i], h));
        function_destroy(h);
        bien = coincide(f, v, {"function_create_names", w}, true) && bien;
    }
    return bien;
}

void registra(const char *que, const s_formula &f,
              void (*medida)(benchmark::State &, const s_formula *))
{
    std::string nombre = que;
    nombre.append("/").append(f.nombre);
    if (f.nativa.uno == nullptr) // a shape, named by its length
        nombre.append("/").append(std::to_string(f.texto.size()));
    benchmark::RegisterBenchmark(nombre.c_str(), medida, &f);
}

// Threads 1, 2, 4, ... and the number of CPUs, on the wall clock.
void registra_hilos(const s_formula &f)
{
    const std::string nombre = std::string("threads/funcion/") + f.nombre;
    benchmark::internal::Benchmark *b = benchmark::RegisterBenchmark(nombre.c_str(), hilos, &f);
    const int n = cpus_disponibles();
    for (int t = 1; t < n; t *= 2)
        b->Threads(t);
    b->Threads(n)->UseRealTime();
}

void registra_solo_x()
{
    for (const s_formula &f : formulas()) {
        registra("compile/names", f, compila_solo_x);
        registra("eval/names", f, calcula_solo_x);
    }
}

void registra_todo()
{
    for (const s_formula &f : formulas()) {
        registra("compile/funcion", f, compila);
        registra("check/funcion", f, comprueba);
        registra("eval/funcion", f, calcula);
        registra("eval/native", f, nativa);
        registra("bulk/many", f, muchos);
        registra("bulk/loop", f, bucle);
        registra("bulk16/many", f, muchos_pocos);
        registra("bulk16/loop", f, bucle_pocos);
        if (f.texto.find('^') != std::string::npos) {
            registra("eval53/funcion", f, calcula_preciso);
            registra("eval53/native", f, nativa_precisa);
            registra("bulk53/many", f, muchos_precisos);
            registra("bulk53/native", f, nativa_bloque_precisa);
        }
        registra("bulk/native", f, nativa_bloque);
#ifdef FXCALC_CON_MUPARSER
        registra("compile/muparser", f, mu_compila);
        registra("eval/muparser", f, mu_calcula);
        registra("bulk/muparser", f, mu_bloque);
#endif
#ifdef FXCALC_CON_EXPRTK
        registra("compile/exprtk", f, ex_compila);
        registra("eval/exprtk", f, ex_calcula);
        registra("bulk/exprtk", f, ex_bucle);
#endif
#ifdef FXCALC_CON_TINYEXPR
        registra("compile/tinyexpr", f, tiny_compila);
        registra("eval/tinyexpr", f, tiny_calcula);
#endif
    }
    registra_solo_x();
    registra_nombres();
    for (const s_formula &f : formas())
        registra("compile", f, compila);
    for (const s_formula &f : formulas())
        registra_hilos(f);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Every disagreement is reported before the run stops.
    bool bien = concuerdan();
    bien = concuerdan_solo_x() && bien;
    bien = concuerdan_nombres() && bien;
    if (!bien) {
        std::fprintf(stderr, "formulas disagree: no benchmark run\n");
        return 1;
    }
    registra_todo();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
