// Generated code against the interpreter, the peers and the same formulas in
// C++ at -O2: one call at a time, in bulk, and the whole cost of a fresh
// handle evaluated N times, generation included. The headline points are
// x = 0.5 + i/1000, doubles of full precision as real x values are; points
// of 24 bits, whose squares are all exact, are timed beside them.
#include "ejecuta/genera_nativo.h"
#include "ejecuta/nativo.h"
#include "forma/formula.h"
#include "funcion.h"
#include "larga.h"
#include "nativas.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef FXCALC_CON_EXPRTK
#include "peer_exprtk.h"
#endif
#ifdef FXCALC_CON_TINYEXPR
#include <tinyexpr.h>
#endif

namespace {

using s_caso = s_formula_medida;

const std::vector<s_caso> &casos() { return formulas_medidas(); }

constexpr size_t tam_bloque = 4096;

// 0.5 + i/1000: full precision.
const std::vector<double> &equis53()
{
    static const std::vector<double> xs = [] {
        std::vector<double> v(tam_bloque);
        for (size_t i = 0; i < tam_bloque; i++)
            v[i] = 0.5 + static_cast<double>(i) / 1000;
        return v;
    }();
    return xs;
}

// Points in [0, 4) of 24 significant bits.
const std::vector<double> &equis24()
{
    static const std::vector<double> xs = [] {
        std::vector<double> v(tam_bloque);
        std::uint32_t s = 12345;
        for (double &x : v) {
            s = s * 1664525u + 1013904223u;
            x = 4.0 * (s >> 8) / double(1u << 24);
        }
        return v;
    }();
    return xs;
}

// A handle that runs generated code from its first evaluation, or one that
// stays interpreted.
function_handle con_codigo(const std::string &texto)
{
    function_handle h = function_create(texto.c_str());
    funcion_interno::nativo_ahora(h);
    return h;
}

function_handle interpretada(const std::string &texto)
{
    function_handle h = function_create(texto.c_str());
    funcion_interno::formula_de(static_cast<const funcion_interno::s_arbol *>(h))->por_evaluar = -1;
    return h;
}

template <class F> void una_a_una(benchmark::State &st, const std::vector<double> &xs, F f)
{
    size_t i = 0;
    for (auto _ : st) {
        double r = f(xs[i++ & (tam_bloque - 1)]);
        benchmark::DoNotOptimize(r);
    }
}

void eval_funcion(benchmark::State &st, const s_caso *c, const std::vector<double> *xs, bool codigo)
{
    function_handle h = codigo ? con_codigo(c->texto) : interpretada(c->texto);
    una_a_una(st, *xs, [h](double x) { return function_calculate(x, h); });
    function_destroy(h);
}

void eval_cxx(benchmark::State &st, const s_caso *c, const std::vector<double> *xs)
{
    una_a_una(st, *xs, c->nativa.uno);
}

void cuenta_valores(benchmark::State &st, size_t n)
{
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(n));
}

template <class F> void en_bloque(benchmark::State &st, const std::vector<double> &xs, F f)
{
    std::vector<double> fx(xs.size());
    for (auto _ : st) {
        f(xs.data(), fx.data(), xs.size());
        benchmark::DoNotOptimize(fx.data());
        benchmark::ClobberMemory();
    }
    cuenta_valores(st, xs.size());
}

// How a bulk call runs: the interpreter of blocks, or code for blocks of
// the processor's best vectors or of SSE2.
enum e_bulk { bulk_interpretada, bulk_mejor, bulk_sse2 };

// A handle that runs bulk calls as modo says: past the switch, its first
// bulk call makes its code for blocks of those vectors.
function_handle para_bulk(const std::string &texto, e_bulk modo)
{
    if (modo == bulk_interpretada)
        return interpretada(texto);
    function_handle h = con_codigo(texto);
    funcion_interno::juego_vector =
        modo == bulk_sse2 ? funcion_interno::juego_sse2 : funcion_interno::juego_mejor;
    double x = 1.0, fx = 0.0;
    function_calculate_many(&x, &fx, 1, h);
    funcion_interno::juego_vector = funcion_interno::juego_mejor;
    return h;
}

void bulk_funcion(benchmark::State &st, const s_caso *c, const std::vector<double> *xs, e_bulk modo)
{
    function_handle h = para_bulk(c->texto, modo);
    en_bloque(st, *xs,
              [h](const double *x, double *fx, size_t n) { function_calculate_many(x, fx, n, h); });
    function_destroy(h);
}

void bulk_cxx(benchmark::State &st, const s_caso *c, const std::vector<double> *xs)
{
    en_bloque(st, *xs, c->nativa.muchos);
}

void compile_funcion(benchmark::State &st, const s_caso *c, const std::vector<double> *)
{
    for (auto _ : st)
        function_destroy(function_create(c->texto.c_str()));
}

// What generating the code costs, on its own: a handle's generation and
// freeing.
void genera(benchmark::State &st, const s_caso *c, const std::vector<double> *)
{
    function_handle h = function_create(c->texto.c_str());
    auto *f = funcion_interno::formula_de(static_cast<const funcion_interno::s_arbol *>(h));
    for (auto _ : st) {
        funcion_interno::nativo_ahora(h);
        funcion_interno::nativo_libera(f);
        f->nativo = nullptr;
        f->por_evaluar = 0;
    }
    function_destroy(h);
}

// What generating the code for blocks costs, on its own.
void genera_bloques(benchmark::State &st, const s_caso *c, const std::vector<double> *)
{
    function_handle h = function_create(c->texto.c_str());
    auto *f = funcion_interno::formula_de(static_cast<const funcion_interno::s_arbol *>(h));
    for (auto _ : st)
        funcion_interno::libera_vector(
            funcion_interno::genera_vector(f->programa, funcion_interno::juego_mejor));
    function_destroy(h);
}

// A fresh handle, compiled, evaluated n times one call at a time and
// destroyed: with the switch as the library makes it, or interpreted
// throughout.
void fresca(benchmark::State &st, const s_caso *c, long n, bool cambia)
{
    const std::vector<double> &xs = equis53();
    for (auto _ : st) {
        function_handle h = cambia ? function_create(c->texto.c_str()) : interpretada(c->texto);
        double suma = 0.0;
        for (long i = 0; i < n; i++)
            suma += function_calculate(xs[static_cast<size_t>(i) & (tam_bloque - 1)], h);
        benchmark::DoNotOptimize(suma);
        function_destroy(h);
    }
    st.SetItemsProcessed(st.iterations() * n);
}

#ifdef FXCALC_CON_EXPRTK
void eval_exprtk(benchmark::State &st, const s_caso *c, const std::vector<double> *xs)
{
    s_exprtk *e = exprtk_crea();
    exprtk_compila(e, c->texto.c_str());
    una_a_una(st, *xs, [e](double x) { return exprtk_calcula(x, e); });
    exprtk_destruye(e);
}

void bulk_exprtk(benchmark::State &st, const s_caso *c, const std::vector<double> *xs)
{
    s_exprtk *e = exprtk_crea();
    exprtk_compila(e, c->texto.c_str());
    en_bloque(st, *xs,
              [e](const double *x, double *fx, size_t n) { exprtk_calcula_muchos(x, fx, n, e); });
    exprtk_destruye(e);
}
#endif

#ifdef FXCALC_CON_TINYEXPR
void eval_tinyexpr(benchmark::State &st, const s_caso *c, const std::vector<double> *xs)
{
    double x = 1.0;
    const te_variable variables[] = {{"x", &x, TE_VARIABLE, nullptr}};
    te_expr *e = te_compile(c->texto.c_str(), variables, 1, nullptr);
    una_a_una(st, *xs, [e, &x](double v) {
        x = v;
        return te_eval(e);
    });
    te_free(e);
}

void compile_tinyexpr(benchmark::State &st, const s_caso *c, const std::vector<double> *)
{
    double x = 1.0;
    const te_variable variables[] = {{"x", &x, TE_VARIABLE, nullptr}};
    for (auto _ : st) {
        te_expr *e = te_compile(c->texto.c_str(), variables, 1, nullptr);
        benchmark::DoNotOptimize(e);
        te_free(e);
    }
}
#endif

// The generated code and the interpreter agree at every point, bit for bit,
// one value and many at a time, in code for blocks of either vectors; a
// benchmark of different results would measure nothing.
bool concuerdan()
{
    const auto igual = [](double u, double v) {
        return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
    };
    bool bien = true;
    for (const s_caso &c : casos())
        for (const std::vector<double> *xs : {&equis53(), &equis24()}) {
            function_handle a = para_bulk(c.texto, bulk_mejor), s = para_bulk(c.texto, bulk_sse2);
            function_handle b = interpretada(c.texto);
            std::vector<double> muchos(xs->size()), sse2(xs->size());
            function_calculate_many(xs->data(), muchos.data(), xs->size(), a);
            function_calculate_many(xs->data(), sse2.data(), xs->size(), s);
            for (size_t i = 0; i < xs->size(); i++) {
                const double u = function_calculate((*xs)[i], a);
                const double v = function_calculate((*xs)[i], b);
                if (!igual(u, v) || !igual(muchos[i], v) || !igual(sse2[i], v)) {
                    std::fprintf(stderr, "%s at x=%a: %a, %a, %a instead of %a\n", c.nombre,
                                 (*xs)[i], u, muchos[i], sse2[i], v);
                    bien = false;
                    break;
                }
            }
            function_destroy(a);
            function_destroy(s);
            function_destroy(b);
        }
    return bien;
}

using f_medida = void (*)(benchmark::State &, const s_caso *, const std::vector<double> *);

void registra(const std::string &que, const s_caso &c, const std::vector<double> *xs,
              f_medida medida)
{
    benchmark::RegisterBenchmark((que + "/" + c.nombre).c_str(), medida, &c, xs);
}

void registra_todo()
{
    for (const s_caso &c : casos()) {
        for (const auto &[bits, xs] : {std::pair{std::string("eval53"), &equis53()},
                                       std::pair{std::string("eval24"), &equis24()}}) {
            benchmark::RegisterBenchmark((bits + "/code/" + c.nombre).c_str(), eval_funcion, &c, xs,
                                         true);
            benchmark::RegisterBenchmark((bits + "/interpreter/" + c.nombre).c_str(), eval_funcion,
                                         &c, xs, false);
            registra(bits + "/cxx", c, xs, eval_cxx);
#ifdef FXCALC_CON_EXPRTK
            registra(bits + "/exprtk", c, xs, eval_exprtk);
#endif
#ifdef FXCALC_CON_TINYEXPR
            registra(bits + "/tinyexpr", c, xs, eval_tinyexpr);
#endif
        }
        for (const auto &[quien, modo] : {std::pair{"code", bulk_mejor},
                                          {"sse2", bulk_sse2},
                                          {"interpreter", bulk_interpretada}})
            benchmark::RegisterBenchmark((std::string("bulk53/") + quien + "/" + c.nombre).c_str(),
                                         bulk_funcion, &c, &equis53(), modo);
        registra("bulk53/cxx", c, &equis53(), bulk_cxx);
#ifdef FXCALC_CON_EXPRTK
        registra("bulk53/exprtk", c, &equis53(), bulk_exprtk);
#endif
        registra("compile/funcion", c, nullptr, compile_funcion);
#ifdef FXCALC_CON_TINYEXPR
        registra("compile/tinyexpr", c, nullptr, compile_tinyexpr);
#endif
        registra("generate/funcion", c, nullptr, genera);
        registra("generate/vector", c, nullptr, genera_bloques);
        for (long n = 100; n <= 1000000; n *= 10) {
            const std::string sufijo = std::string(c.nombre) + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(("fresh/switch/" + sufijo).c_str(), fresca, &c, n, true);
            benchmark::RegisterBenchmark(("fresh/interpreter/" + sufijo).c_str(), fresca, &c, n,
                                         false);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!funcion_interno::nativo_activo()) {
        std::fprintf(stderr, "no generated code in this build or this run: nothing to measure\n");
        return 0;
    }
    if (!concuerdan()) {
        std::fprintf(stderr, "generated code and interpreter disagree: no benchmark run\n");
        return 1;
    }
    registra_todo();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
