// Compile and evaluation times of formulas in several variables and
// constants, compiled by function_create_names and evaluated by
// function_calculate_values, beside the same formulas as native C++ and,
// when available, muparser (DefineVar, DefineConst), exprtk (a symbol table
// with add_variable, add_constant) and tinyexpr (te_variable).
#include "nombres_bench.h"

#include "funcion.h"
#include "nativas_nombres.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

struct s_constante {
    const char *nombre;
    double valor;
};

// A formula, its variables in the order of function_create_names's table
// and of native's array, and the caller's constants. pi is built into
// funcion and tinyexpr; muparser and exprtk are given it as a constant.
struct s_formula_nombres {
    const char *nombre;
    std::string texto;
    std::vector<const char *> variables;
    std::vector<s_constante> constantes;
    bool con_pi;
    s_nativa_nombres nativa;
};

// As the formulas in x, they mean the same in every grammar measured: no
// chained "^" and no sign in front of a power; and no name that is a
// built-in of one of the libraries.
const std::vector<s_formula_nombres> &formulas_nombres()
{
    static const std::vector<s_constante> abc = {
        {"a", constante_a}, {"b", constante_b}, {"c", constante_c}};
    static const std::vector<s_formula_nombres> lista = {
        {"wave", "a*sin(b*x)+c", {"x"}, abc, false, nativa_onda},
        {"wave4", "a*sin(b*x)+c", {"x", "a", "b", "c"}, {}, false, nativa_onda_variables},
        {"products", "x*y+y*z+z*x", {"x", "y", "z"}, {}, false, nativa_productos},
        {"norm3", "sqrt(x*x+y*y+z*z)", {"x", "y", "z"}, {}, false, nativa_norma},
        {"twopixy", "2*pi*x*y", {"x", "y"}, {}, true, nativa_dos_pi},
        {"five",
         "(x-u)*(y-z)/sqrt((x-u)*(x-u)+(y-z)*(y-z)+w*w)+log(1+x*x+y*y)*cos(u*z-w)+exp(-w*w/2)",
         {"x", "y", "z", "u", "w"},
         {},
         false,
         nativa_cinco},
    };
    return lista;
}

constexpr size_t tam_bloque = 4096;
constexpr size_t maximo_variables = 8;

// tam_bloque values of 53 significant bits in [-2, 2) for variable j, each
// variable its own fixed sequence.
const std::vector<double> &columna(size_t j)
{
    static const std::vector<std::vector<double>> columnas = [] {
        std::vector<std::vector<double>> c(maximo_variables, std::vector<double>(tam_bloque));
        std::uint64_t s = 271828;
        for (std::vector<double> &v : c)
            for (double &x : v) {
                s = s * 6364136223846793005u + 1442695040888963407u;
                x = 4.0 * (s >> 11) * 0x1p-53 - 2.0;
            }
        return c;
    }();
    return columnas[j];
}

// The first m points of n variables, point k's values at [k*n, k*n+n).
std::vector<double> filas(size_t n, size_t m)
{
    std::vector<double> v(n * m);
    for (size_t k = 0; k < m; k++)
        for (size_t j = 0; j < n; j++)
            v[k * n + j] = columna(j)[k];
    return v;
}

// The benchmarks of one call at a time take the first 1024 points in turn.
constexpr size_t puntos_vuelta = 1024;

std::vector<function_name> tabla(const s_formula_nombres &f)
{
    std::vector<function_name> t;
    for (const char *v : f.variables)
        t.push_back({v, FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr});
    for (const s_constante &c : f.constantes)
        t.push_back({c.nombre, FUNCTION_CONSTANT, c.valor, 0, nullptr, nullptr});
    return t;
}

function_handle crea(const s_formula_nombres &f)
{
    const std::vector<function_name> t = tabla(f);
    return function_create_names(f.texto.c_str(), t.data(), t.size());
}

// The table is made once, as a program would keep its own.
void compila(benchmark::State &st, const s_formula_nombres *f)
{
    const std::vector<function_name> t = tabla(*f);
    for (auto _ : st)
        function_destroy(function_create_names(f->texto.c_str(), t.data(), t.size()));
}

void calcula(benchmark::State &st, const s_formula_nombres *f)
{
    function_handle h = crea(*f);
    const size_t n = f->variables.size();
    const std::vector<double> p = filas(n, puntos_vuelta);
    size_t i = 0;
    for (auto _ : st) {
        double r = function_calculate_values(&p[(i++ & (puntos_vuelta - 1)) * n], h);
        benchmark::DoNotOptimize(r);
    }
    function_destroy(h);
}

void nativa(benchmark::State &st, const s_formula_nombres *f)
{
    const size_t n = f->variables.size();
    const std::vector<double> p = filas(n, puntos_vuelta);
    size_t i = 0;
    for (auto _ : st) {
        double r = f->nativa(&p[(i++ & (puntos_vuelta - 1)) * n]);
        benchmark::DoNotOptimize(r);
    }
}

// The peers read their variables from where they were bound: each
// evaluation first copies the point's values there, as a program sets its
// variables before it evaluates.
#ifdef FXCALC_CON_MUPARSER
void mu_declara(mu::Parser &p, const s_formula_nombres &f, double *v)
{
    for (size_t j = 0; j < f.variables.size(); j++)
        p.DefineVar(f.variables[j], &v[j]);
    for (const s_constante &c : f.constantes)
        p.DefineConst(c.nombre, c.valor);
    if (f.con_pi)
        p.DefineConst("pi", M_PI);
}

// muparser parses on the first Eval after SetExpr, so both are timed.
void mu_compila(benchmark::State &st, const s_formula_nombres *f)
{
    mu::Parser p;
    double v[maximo_variables] = {};
    mu_declara(p, *f, v);
    for (auto _ : st) {
        p.SetExpr(f->texto);
        benchmark::DoNotOptimize(p.Eval());
    }
}

void mu_calcula(benchmark::State &st, const s_formula_nombres *f)
{
    mu::Parser p;
    double v[maximo_variables] = {};
    mu_declara(p, *f, v);
    p.SetExpr(f->texto);
    p.Eval();
    const size_t n = f->variables.size();
    const std::vector<double> pt = filas(n, puntos_vuelta);
    size_t i = 0;
    for (auto _ : st) {
        std::copy_n(&pt[(i++ & (puntos_vuelta - 1)) * n], n, v);
        double r = p.Eval();
        benchmark::DoNotOptimize(r);
    }
}

// f at the first m points; empty if muparser rejects the formula.
std::vector<double> mu_valores(const s_formula_nombres &f, const std::vector<double> &pt)
{
    try {
        mu::Parser p;
        double v[maximo_variables] = {};
        mu_declara(p, f, v);
        p.SetExpr(f.texto);
        const size_t n = f.variables.size();
        std::vector<double> r;
        for (size_t k = 0; k < pt.size() / n; k++) {
            std::copy_n(&pt[k * n], n, v);
            r.push_back(p.Eval());
        }
        return r;
    } catch (const mu::Parser::exception_type &e) {
        std::fprintf(stderr, "muparser: %s\n", e.GetMsg().c_str());
        return {};
    }
}
#endif

#ifdef FXCALC_CON_EXPRTK
s_exprtk_nombres *ex_crea(const s_formula_nombres &f)
{
    std::vector<const char *> nombres;
    std::vector<double> valores;
    for (const s_constante &c : f.constantes) {
        nombres.push_back(c.nombre);
        valores.push_back(c.valor);
    }
    if (f.con_pi) {
        nombres.push_back("pi");
        valores.push_back(M_PI);
    }
    return exprtk_crea_nombres(f.variables.data(), f.variables.size(), nombres.data(),
                               valores.data(), nombres.size());
}

// A fresh expression per compile, the parser and symbol table made once.
void ex_compila(benchmark::State &st, const s_formula_nombres *f)
{
    s_exprtk_nombres *e = ex_crea(*f);
    for (auto _ : st)
        benchmark::DoNotOptimize(exprtk_compila_nombres(e, f->texto.c_str()));
    exprtk_destruye_nombres(e);
}

void ex_calcula(benchmark::State &st, const s_formula_nombres *f)
{
    s_exprtk_nombres *e = ex_crea(*f);
    exprtk_compila_nombres(e, f->texto.c_str());
    const size_t n = f->variables.size();
    const std::vector<double> pt = filas(n, puntos_vuelta);
    size_t i = 0;
    for (auto _ : st) {
        double r = exprtk_calcula_nombres(&pt[(i++ & (puntos_vuelta - 1)) * n], e);
        benchmark::DoNotOptimize(r);
    }
    exprtk_destruye_nombres(e);
}

std::vector<double> ex_valores(const s_formula_nombres &f, const std::vector<double> &pt)
{
    s_exprtk_nombres *e = ex_crea(f);
    std::vector<double> r;
    const size_t n = f.variables.size();
    if (exprtk_compila_nombres(e, f.texto.c_str()))
        for (size_t k = 0; k < pt.size() / n; k++)
            r.push_back(exprtk_calcula_nombres(&pt[k * n], e));
    exprtk_destruye_nombres(e);
    return r;
}
#endif

#ifdef FXCALC_CON_TINYEXPR
// tinyexpr has no constants of the caller's: they are variables bound to
// the constants' values. Its pi is a built-in.
std::vector<te_variable> te_variables(const s_formula_nombres &f, double *v)
{
    std::vector<te_variable> t;
    for (size_t j = 0; j < f.variables.size(); j++)
        t.push_back({f.variables[j], &v[j], TE_VARIABLE, nullptr});
    for (const s_constante &c : f.constantes)
        t.push_back({c.nombre, &c.valor, TE_VARIABLE, nullptr});
    return t;
}

void tiny_compila(benchmark::State &st, const s_formula_nombres *f)
{
    double v[maximo_variables] = {};
    const std::vector<te_variable> t = te_variables(*f, v);
    for (auto _ : st) {
        te_expr *e = te_compile(f->texto.c_str(), t.data(), int(t.size()), nullptr);
        benchmark::DoNotOptimize(e);
        te_free(e);
    }
}

void tiny_calcula(benchmark::State &st, const s_formula_nombres *f)
{
    double v[maximo_variables] = {};
    const std::vector<te_variable> t = te_variables(*f, v);
    te_expr *e = te_compile(f->texto.c_str(), t.data(), int(t.size()), nullptr);
    const size_t n = f->variables.size();
    const std::vector<double> pt = filas(n, puntos_vuelta);
    size_t i = 0;
    for (auto _ : st) {
        std::copy_n(&pt[(i++ & (puntos_vuelta - 1)) * n], n, v);
        double r = te_eval(e);
        benchmark::DoNotOptimize(r);
    }
    te_free(e);
}

std::vector<double> tiny_valores(const s_formula_nombres &f, const std::vector<double> &pt)
{
    double v[maximo_variables] = {};
    const std::vector<te_variable> t = te_variables(f, v);
    int error = 0;
    te_expr *e = te_compile(f.texto.c_str(), t.data(), int(t.size()), &error);
    std::vector<double> r;
    const size_t n = f.variables.size();
    for (size_t k = 0; e != nullptr && k < pt.size() / n; k++) {
        std::copy_n(&pt[k * n], n, v);
        r.push_back(te_eval(e));
    }
    if (e == nullptr)
        std::fprintf(stderr, "tinyexpr: error at character %d\n", error);
    te_free(e);
    return r;
}
#endif

bool cerca(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(a)); }

struct s_valores {
    const char *quien;
    std::vector<double> v; // empty: the formula was rejected
    bool exacto;           // bit for bit, or up to rounding
};

// Whether otro has funcion's values v at the points pt.
bool coincide(const s_formula_nombres &f, const std::vector<double> &v, const s_valores &otro)
{
    if (otro.v.size() != v.size()) {
        std::fprintf(stderr, "%s: %s rejects it\n", f.nombre, otro.quien);
        return false;
    }
    for (size_t k = 0; k < v.size(); k++) {
        if (otro.exacto ? otro.v[k] != v[k] : !cerca(v[k], otro.v[k])) {
            std::fprintf(stderr, "%s at point %zu: funcion %.17g, %s %.17g\n", f.nombre, k, v[k],
                         otro.quien, otro.v[k]);
            return false;
        }
    }
    return true;
}

int errores_vistos;
void cuenta_error(const char *, int) { errores_vistos++; }

// funcion's values at every point, one at a time, after a clean check;
// empty if the check reports anything.
std::vector<double> valores_funcion(const s_formula_nombres &f, const std::vector<double> &pt)
{
    function_handle h = crea(f);
    errores_vistos = 0;
    function_syntax_check(h, cuenta_error);
    std::vector<double> r;
    const size_t n = f.variables.size();
    for (size_t k = 0; errores_vistos == 0 && k < pt.size() / n; k++)
        r.push_back(function_calculate_values(&pt[k * n], h));
    if (errores_vistos != 0)
        std::fprintf(stderr, "%s: the check reports %d errors\n", f.nombre, errores_vistos);
    function_destroy(h);
    return r;
}

// The same through function_calculate_many_values over the whole block.
std::vector<double> valores_muchos(const s_formula_nombres &f)
{
    function_handle h = crea(f);
    std::vector<const double *> columnas;
    for (size_t j = 0; j < f.variables.size(); j++)
        columnas.push_back(columna(j).data());
    std::vector<double> r(tam_bloque);
    function_calculate_many_values(columnas.data(), r.data(), tam_bloque, h);
    function_destroy(h);
    return r;
}

std::vector<double> nativa_valores(const s_formula_nombres &f, const std::vector<double> &pt)
{
    const size_t n = f.variables.size();
    std::vector<double> r;
    for (size_t k = 0; k < pt.size() / n; k++)
        r.push_back(f.nativa(&pt[k * n]));
    return r;
}

// The values of every other library or way at the points pt. These
// formulas have no "^", so native code, written in the order of the tree,
// must give funcion's bits; the peers may reorder and fold.
std::vector<s_valores> valores_ajenos(const s_formula_nombres &f, const std::vector<double> &pt)
{
    std::vector<s_valores> r;
    r.push_back({"function_calculate_many_values", valores_muchos(f), true});
    r.push_back({"native code", nativa_valores(f, pt), true});
#ifdef FXCALC_CON_MUPARSER
    r.push_back({"muparser", mu_valores(f, pt), false});
#endif
#ifdef FXCALC_CON_EXPRTK
    r.push_back({"exprtk", ex_valores(f, pt), false});
#endif
#ifdef FXCALC_CON_TINYEXPR
    r.push_back({"tinyexpr", tiny_valores(f, pt), false});
#endif
    return r;
}

void registra(const char *que, const s_formula_nombres &f,
              void (*medida)(benchmark::State &, const s_formula_nombres *))
{
    std::string nombre = que;
    nombre.append("/").append(f.nombre);
    benchmark::RegisterBenchmark(nombre.c_str(), medida, &f);
}

} // namespace

bool concuerdan_nombres()
{
    bool bien = true;
    for (const s_formula_nombres &f : formulas_nombres()) {
        const std::vector<double> pt = filas(f.variables.size(), tam_bloque);
        const std::vector<double> v = valores_funcion(f, pt);
        if (v.empty()) {
            bien = false;
            continue;
        }
        for (const s_valores &otro : valores_ajenos(f, pt))
            bien = coincide(f, v, otro) && bien;
    }
    return bien;
}

void registra_nombres()
{
    for (const s_formula_nombres &f : formulas_nombres()) {
        registra("vars_compile/funcion", f, compila);
        registra("vars_eval/funcion", f, calcula);
        registra("vars_eval/native", f, nativa);
#ifdef FXCALC_CON_MUPARSER
        registra("vars_compile/muparser", f, mu_compila);
        registra("vars_eval/muparser", f, mu_calcula);
#endif
#ifdef FXCALC_CON_EXPRTK
        registra("vars_compile/exprtk", f, ex_compila);
        registra("vars_eval/exprtk", f, ex_calcula);
#endif
#ifdef FXCALC_CON_TINYEXPR
        registra("vars_compile/tinyexpr", f, tiny_compila);
        registra("vars_eval/tinyexpr", f, tiny_calcula);
#endif
    }
}
