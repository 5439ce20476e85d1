// Machine code for a compiled formula, generated at run time from its
// evaluation form. A handle starts interpreted; once it has evaluated enough
// values to repay the generation, the next evaluation generates x86-64 code
// that computes the same bits, publishes it in the handle, and every later
// evaluation calls it. Bulk calls past the switch run code of their own,
// which computes vectors of values, made at the first of them and published
// alike. Inside the library and its tests only.
#ifndef NATIVO_H
#define NATIVO_H

#include "ejecuta/genera_nativo.h"
#include "forma/formula.h"

#include <atomic>
#include <cstddef>

namespace funcion_interno {

// The generated code: the handle's formula where variable i has the value
// v[i], as its evaluation form's routines take them.
using f_nativo = double (*)(const double *v);

// The handle's code, or null while it is interpreted. Acquire: the code's
// bytes were written before the pointer was published.
inline f_nativo nativo_de(s_formula *f)
{
    return reinterpret_cast<f_nativo>(std::atomic_ref(f->nativo).load(std::memory_order_acquire));
}

// Readies a new handle's counting: none when native code is off.
void nativo_prepara(s_formula *f);

// Generates the handle's code and publishes it, unless another thread did
// first; on failure, or for a form the generator does not take, marks the
// handle as interpreted for good.
void nativo_cambia(s_formula *f);

// Values a handle of one or two nodes evaluates interpreted before it
// switches; a longer one switches sooner. Tests set it to 1.
extern std::atomic<long> umbral_nativo;

// Counts n values evaluated by the interpreter and switches the handle once
// they reach its threshold: the handle holds how many remain. The count is a
// relaxed load and store, not an atomic decrement: two threads racing may
// lose a count, which only delays the switch, and a plain store costs
// nothing beside the evaluation. Negative: this handle never switches, and
// nothing is written.
inline void nativo_cuenta(s_formula *f, std::size_t n)
{
    std::atomic_ref cuenta(f->por_evaluar);
    const long quedan = cuenta.load(std::memory_order_relaxed);
    if (quedan < 0)
        return;
    if (static_cast<std::size_t>(quedan) <= n)
        nativo_cambia(f);
    else
        cuenta.store(quedan - static_cast<long>(n), std::memory_order_relaxed);
}

// Frees the handle's code, if it has any, for one value and for blocks.
void nativo_libera(s_formula *f);

// The mark of a handle past its switch that has no code for blocks.
extern char nativo_sin_vector;

// Where the handle has switched, the formula for the n values of its
// variables, as calcula_bloques takes them (v[i] there for the variables it
// reads), through its code for blocks, generated and published first if it
// has none yet; true once done. False, with nothing done, below the switch
// or where there is no such code.
bool nativo_en_bloques(s_formula *f, const double *const *v, int variables, double *fx,
                       std::size_t n);

// The code for blocks that handles make from now on: juego_sse2 makes tests
// run SSE2 on any processor.
extern std::atomic<int> juego_vector;

// The formula for n >= 1 values through the code for blocks at codigo, in
// room of the stack or lent by the thread, with variables arrays of values.
void corre_vector(const void *codigo, const double *const *v, int variables, double *fx,
                  std::size_t n);

// Whether this build generates code and FUNCION_JIT (read once per process)
// does not turn it off.
bool nativo_activo();

// For tests and the fuzz target: switches the handle at once, as if it had
// reached the threshold; tells whether it now runs generated code.
bool nativo_ahora(function_handle funcion);

} // namespace funcion_interno

#endif
