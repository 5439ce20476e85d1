// A compiled formula as a text of the wider language of
// function_create_names, which that function reads back into a formula of
// the same values, bit for bit. Inside the library only.
#ifndef TEXTO_H
#define TEXTO_H

#include "forma/formula.h"

#include <cstddef>

namespace funcion_interno {

// Whether the check accepts the formula f; a null f is the empty formula,
// which it rejects.
bool aceptada(const s_formula *f);

// Writes the text of f into buffer, at most size bytes with the terminator
// when size is not 0 and buffer not null; returns the whole text's length,
// as snprintf does. A formula the check rejects, or a null one, is the
// empty text.
size_t escribe_formula(const s_formula *f, char *buffer, size_t size);

} // namespace funcion_interno

#endif
