// The code generator behind nativo.h: x86-64 machine code for an evaluation
// form, in pages of its own that are never writable and executable at once.
#ifndef GENERA_NATIVO_H
#define GENERA_NATIVO_H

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

} // namespace funcion_interno

#endif
