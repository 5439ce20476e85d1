// No code generator: the build turned it off, or the processor is not
// x86-64. Every handle stays interpreted.
#include "ejecuta/genera_nativo.h"

namespace funcion_interno {

bool genera_disponible() { return false; }

void *genera_nativo(const s_programa *) { return nullptr; }

void libera_nativo(void *) {}

} // namespace funcion_interno
