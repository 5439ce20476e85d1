/* funcion: compiles a formula, checks it and evaluates it.
 *
 * Usage: create a handle from the text, check it with an error callback,
 * and only when the callback was never called evaluate it for any x;
 * destroy it at the end.
 *
 * Threads: every thread has its own library state, so threads may compile,
 * check and evaluate at the same time, each its own formulas or one formula
 * shared by all: a compiled formula is only read. Only function_destroy
 * must not run while another thread still uses that handle.
 *
 * Stack: every entry point uses at most 32 KiB of the calling thread's
 * stack, whatever the formula, its length or its nesting; the caller's
 * functions use their own on top.
 *
 * Values: those of the same formula written in C with <math.h> and pow for
 * "^", bit for bit, on every path: one value or many, interpreted or as
 * machine code. Where two NaNs meet in "+", "-", "*" or "/", the first
 * operand's comes out, quieted (C leaves that choice to the compiler).
 *
 * What ends the process with status -1: a text longer than
 * FUNCTION_MAX_TEXT for function_create; evaluating a NULL handle, a handle
 * whose check reported faults, or a handle with more variables than the
 * call supplies; NULL arrays where the formula reads values; a caller's
 * function that throws a C++ exception, or destroys the handle it is
 * called from. Both are forbidden: no C caller could catch the exception,
 * and the evaluation would go on in freed memory. A fault in a text or in
 * a table of names never ends it: the check reports it. */
#ifndef FUNCION_H
#define FUNCION_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The longest text function_create takes, in characters. */
#define FUNCTION_MAX_TEXT 1023

/* A compiled formula. Callers never look inside it. */
typedef void *function_handle;

/* Receives one report of the check: a fixed message and the 0-based index
 * of the offending character in the formula text. */
typedef void (*function_error)(const char *message, int position);

/* Compiles a text of at most FUNCTION_MAX_TEXT characters; never fails and
 * never returns NULL (a longer text ends the process with status -1). */
function_handle function_create(const char *function_string);

/* Calls n_error once for every error in the formula, in walk order. */
void function_syntax_check(function_handle funcion, function_error n_error);

/* Receives one report of the check, with the data given to the check. */
typedef void (*function_report)(const char *message, int position, void *data);

/* The same reports as function_syntax_check, in the same order, each with
 * data. Both checks are reentrant: report may compile, check and evaluate
 * other formulas on the same thread, and every report reaches the callback
 * of the check that found it. */
void function_syntax_check_data(function_handle funcion, function_report report, void *data);

/* f(nx), for a formula whose check reported nothing. A handle from
 * function_create_names may declare at most one variable, here nx. */
double function_calculate(double nx, function_handle funcion);

/* fx[i] = f(nx[i]) for i from 0 to n-1, each as function_calculate gives
 * it, to the bit, faster than a loop over it. fx may be nx itself; the
 * arrays must not overlap otherwise. Allocates nothing, but the first time
 * a thread evaluates a formula that needs more room than its stack gives,
 * which the thread then keeps. */
void function_calculate_many(const double *nx, double *fx, size_t n, function_handle funcion);

/* Frees the formula; the handle must not be used afterwards. */
void function_destroy(function_handle funcion);

/* Formulas with names: the caller's variables, constants and functions, in
 * a wider language (docs/language.md, funcion(3)). */

/* What a name stands for in function_create_names. */
enum function_kind {
    FUNCTION_VARIABLE, /* a value given at each evaluation */
    FUNCTION_CONSTANT, /* the fixed number in value */
    FUNCTION_CALLBACK  /* callback(args, data), taking arity arguments */
};

/* A caller's function: args holds its arguments, left to right. */
typedef double (*function_callback)(const double *args, void *data);

typedef struct {
    const char *name;
    enum function_kind kind;
    double value;               /* FUNCTION_CONSTANT */
    int arity;                  /* FUNCTION_CALLBACK: 0 to 8 */
    function_callback callback; /* FUNCTION_CALLBACK */
    void *data;                 /* FUNCTION_CALLBACK: handed to every call */
} function_name;

/* Compiles a text of any length in the wider language, with the count
 * names of the table names, which may be freed afterwards (callbacks and
 * their data must outlive the handle). Variable i is the i-th
 * FUNCTION_VARIABLE entry. Never returns NULL; every fault comes through
 * the check, the process goes on. A wrong entry i of the table is reported
 * at position -1 - i, before the text's faults, every fault of every
 * entry: "Bad Name" (null, empty, a character other than a letter, digit
 * or "_", a leading digit), "Name Given Twice" (at the later entry),
 * "Unknown Kind", "Bad Arity" (outside 0 to 8), "Missing Callback"; a NULL
 * table with count > 0 is "Missing Table" at -1. A wrong entry names
 * nothing. */
function_handle function_create_names(const char *function_string, const function_name *names,
                                      size_t count);

/* 1 when the formula names the table entry `entry` (a variable, constant or
 * callback) anywhere, in branches not taken and in parts folded away
 * included; 0 when it does not, or the table has no such entry. For a
 * handle of function_create, entry 0 is x. */
int function_uses(function_handle funcion, size_t entry);

/* f for values[i] the value of variable i; a handle from function_create
 * takes values[0] as x. Callbacks run on the calling thread. */
double function_calculate_values(const double *values, function_handle funcion);

/* fx[k] = f for values[i][k] the value of variable i, k from 0 to n-1, as
 * function_calculate_values gives it, to the bit. fx may be one of the
 * value arrays; otherwise no two may overlap. Allocates as
 * function_calculate_many does. */
void function_calculate_many_values(const double *const *values, double *fx, size_t n,
                                    function_handle funcion);

#ifdef __cplusplus
}
#endif

#endif
