// Machine code for a compiled formula, generated at run time from its
// evaluation form. A handle starts interpreted; once it has evaluated enough
// values to repay the generation, the next evaluation generates x86-64 code
// that computes the same bits, publishes it in the handle, and every later
// evaluation calls it. Inside the library and its tests only.
#ifndef NATIVO_H
#define NATIVO_H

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

// Frees the handle's code, if it has any.
void nativo_libera(s_formula *f);

// Whether this build generates code and FUNCION_JIT (read once per process)
// does not turn it off.
bool nativo_activo();

// For tests and the fuzz target: switches the handle at once, as if it had
// reached the threshold; tells whether it now runs generated code.
bool nativo_ahora(function_handle funcion);

} // namespace funcion_interno

#endif
