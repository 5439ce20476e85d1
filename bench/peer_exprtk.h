// exprtk behind a small interface in the manner of funcion.h. exprtk.hpp
// takes minutes and over a gigabyte of memory to compile, so only
// peer_exprtk.cpp includes it, and the benchmark is rebuilt without it.
#ifndef PEER_EXPRTK_H
#define PEER_EXPRTK_H

#include <cstddef>

// A parser, a symbol table holding x, and the formula compiled last.
struct s_exprtk;

s_exprtk *exprtk_crea();

// Compiles texto into a new expression in place of the last one; false when
// exprtk rejects it.
bool exprtk_compila(s_exprtk *e, const char *texto);

// f(nx) for the formula compiled last.
double exprtk_calcula(double nx, s_exprtk *e);

// fx[i] = f(nx[i]), one evaluation after another.
void exprtk_calcula_muchos(const double *nx, double *fx, std::size_t n, s_exprtk *e);

void exprtk_destruye(s_exprtk *e);

// The same with the caller's names: a symbol table holding variables,
// bound to consecutive doubles, and constants.
struct s_exprtk_nombres;

// n_variables variables named variables[i], and n_constantes constants named
// constantes[i] with the values valores[i].
s_exprtk_nombres *exprtk_crea_nombres(const char *const *variables, std::size_t n_variables,
                                      const char *const *constantes, const double *valores,
                                      std::size_t n_constantes);

// As exprtk_compila.
bool exprtk_compila_nombres(s_exprtk_nombres *e, const char *texto);

// f with values[i] the value of variable i, copied in as a program would
// set its variables before evaluating.
double exprtk_calcula_nombres(const double *values, s_exprtk_nombres *e);

void exprtk_destruye_nombres(s_exprtk_nombres *e);

#endif
