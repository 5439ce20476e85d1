// The only translation unit that includes exprtk.hpp (see peer_exprtk.h).
#include "peer_exprtk.h"

#include <exprtk.hpp>

struct s_exprtk {
    double x = 0.0;
    exprtk::symbol_table<double> simbolos;
    exprtk::parser<double> parser;
    exprtk::expression<double> expresion;
};

s_exprtk *exprtk_crea()
{
    s_exprtk *e = new s_exprtk;
    e->simbolos.add_variable("x", e->x);
    return e;
}

bool exprtk_compila(s_exprtk *e, const char *texto)
{
    // A fresh expression each time, as a program compiling a new formula
    // would have; the parser and the symbol table are reused.
    e->expresion = exprtk::expression<double>();
    e->expresion.register_symbol_table(e->simbolos);
    return e->parser.compile(texto, e->expresion);
}

double exprtk_calcula(double nx, s_exprtk *e)
{
    e->x = nx;
    return e->expresion.value();
}

void exprtk_calcula_muchos(const double *nx, double *fx, std::size_t n, s_exprtk *e)
{
    for (std::size_t i = 0; i < n; i++) {
        e->x = nx[i];
        fx[i] = e->expresion.value();
    }
}

void exprtk_destruye(s_exprtk *e) { delete e; }

// The caller's names: variables bound once to the slots of valores, as many
// as it holds.
constexpr std::size_t ocho = 8;

struct s_exprtk_nombres {
    double valores[ocho] = {};
    std::size_t n = 0;
    exprtk::symbol_table<double> simbolos;
    exprtk::parser<double> parser;
    exprtk::expression<double> expresion;
};

s_exprtk_nombres *exprtk_crea_nombres(const char *const *variables, std::size_t n_variables,
                                      const char *const *constantes, const double *valores,
                                      std::size_t n_constantes)
{
    if (n_variables > ocho)
        return nullptr;
    s_exprtk_nombres *e = new s_exprtk_nombres;
    e->n = n_variables;
    for (std::size_t i = 0; i < n_variables; i++)
        e->simbolos.add_variable(variables[i], e->valores[i]);
    for (std::size_t i = 0; i < n_constantes; i++)
        e->simbolos.add_constant(constantes[i], valores[i]);
    return e;
}

bool exprtk_compila_nombres(s_exprtk_nombres *e, const char *texto)
{
    e->expresion = exprtk::expression<double>();
    e->expresion.register_symbol_table(e->simbolos);
    return e->parser.compile(texto, e->expresion);
}

double exprtk_calcula_nombres(const double *values, s_exprtk_nombres *e)
{
    for (std::size_t i = 0; i < e->n; i++)
        e->valores[i] = values[i];
    return e->expresion.value();
}

void exprtk_destruye_nombres(s_exprtk_nombres *e) { delete e; }
