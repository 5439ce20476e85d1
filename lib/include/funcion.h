/* funcion: compiles a formula in one variable x, checks it and evaluates it.
 *
 * Usage: create a handle from the text, check it with an error callback,
 * and only when the callback was never called evaluate it for any x;
 * destroy it at the end.
 *
 * Threads: every thread has its own library state, so threads may compile,
 * check and evaluate at the same time, each its own formulas or one formula
 * shared by all: a compiled formula is only read. Only function_destroy
 * must not run while another thread still uses that handle. */
#ifndef FUNCION_H
#define FUNCION_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A compiled formula. Callers never look inside it. */
typedef void *function_handle;

/* Receives one report of the check: a fixed message and the 0-based index
 * of the offending character in the formula text. */
typedef void (*function_error)(const char *message, int position);

/* Compiles a text of at most 1023 characters; never fails and never returns
 * NULL (a longer text ends the process with status -1). */
function_handle function_create(const char *function_string);

/* Calls n_error once for every error in the formula, in walk order. */
void function_syntax_check(function_handle funcion, function_error n_error);

/* f(nx), for a formula whose check reported nothing. */
double function_calculate(double nx, function_handle funcion);

/* fx[i] = f(nx[i]) for i from 0 to n-1, each as function_calculate gives
 * it (a NaN may differ in sign and payload), faster than a loop over it. fx
 * may be nx itself; the arrays must not overlap otherwise. Allocates
 * nothing. */
void function_calculate_many(const double *nx, double *fx, size_t n, function_handle funcion);

/* Frees the formula; the handle must not be used afterwards. */
void function_destroy(function_handle funcion);

#ifdef __cplusplus
}
#endif

#endif
