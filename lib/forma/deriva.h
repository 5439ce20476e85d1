// The derivative of a compiled formula with respect to one of its
// variables, as a new formula of names: the rule of each operation is a
// column of the operation table (operaciones.h), instantiated on the
// formula's own nodes, so that the derivative shares the formula's
// subexpressions and its own. Inside the library only.
#ifndef DERIVA_H
#define DERIVA_H

#include "forma/formula.h"

#include <cstddef>

namespace funcion_interno {

// The derivative of f (null: the empty formula) with respect to the entry
// entrada of its table (of function_create's language: 0, x), as a new
// formula of names with f's variables and table, and those of f's entries
// that it names; its tree built, its evaluation form not yet. A fault is reported through the new
// formula's check (funcion(3)): "Rejected Formula" at 0 when f's check
// rejects it, "Not A Variable" at -1-entrada when the entry is no variable,
// "Not Differentiable" at each function that has no derivative the
// variable reaches, "Hidden Function" at -1-i when entry i of the table
// hides every spelling of a function the derivative needs.
s_formula *deriva(const s_formula *f, size_t entrada);

} // namespace funcion_interno

#endif
