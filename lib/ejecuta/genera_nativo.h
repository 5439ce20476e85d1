// The code generators behind nativo.h: x86-64 machine code for an evaluation
// form, one value at a time or a block of values at a time, in pages of its
// own that are never writable and executable at once.
#ifndef GENERA_NATIVO_H
#define GENERA_NATIVO_H

#include <cstddef>

namespace funcion_interno {

struct s_programa;

// Whether this build has a generator for the processor it runs on.
bool genera_disponible();

// The entry point of code that computes the bits that the program p gives:
// a double (*)(const double *v), v the variables' values. Null for a
// form the generator does not take, or when no executable memory can be
// had. Allocates nothing on the heap.
void *genera_nativo(const s_programa *p);

// Frees code that genera_nativo returned.
void libera_nativo(void *codigo);

// The vector instructions of the code for blocks: the widest the processor
// runs (AVX2 with FMA, 4 values a vector; else SSE2, 2), or SSE2 on any.
enum e_juego : int { juego_mejor, juego_sse2 };

// The entry point of code that computes, for n >= 1 values, the bits that
// the program p gives each: a
//   void (*)(const double *const *v, double *fx, std::size_t n, void *sala),
// fx[k] the value for variable i's value v[i][k]. Each v[i] has at least
// carriles_vector values, padded by the caller where n is fewer; fx may be
// one of them. sala: sala_vector bytes, 32-byte aligned, the code's room.
// Null where genera_nativo would give null, or for ifs nested too deep.
// Allocates nothing on the heap.
void *genera_vector(const s_programa *p, e_juego juego);

// Frees code that genera_vector returned.
void libera_vector(void *codigo);

// The room and the values per vector of code that genera_vector returned.
std::size_t sala_vector(const void *codigo);
std::size_t carriles_vector(const void *codigo);

} // namespace funcion_interno

#endif
