// No code generator: the build turned it off, or the processor is not
// x86-64. Every handle stays interpreted.
#include "ejecuta/genera_nativo.h"

namespace funcion_interno {

bool genera_disponible() { return false; }

void *genera_nativo(const s_programa *) { return nullptr; }

void libera_nativo(void *) {}

void *genera_vector(const s_programa *, e_juego) { return nullptr; }

void libera_vector(void *) {}

std::size_t sala_vector(const void *) { return 0; }

std::size_t carriles_vector(const void *) { return 1; }

} // namespace funcion_interno
