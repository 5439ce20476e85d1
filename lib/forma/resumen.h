// What a formula of function_create_names keeps of the caller's table
// beside the entries it names: which entries are variables, so that a
// derivative can tell a variable the formula does not name from an entry
// that is none; and which spellings of the built-in functions the table's
// names hide, so that the formula's text names each built-in by a spelling
// that reads back as that built-in.
#ifndef RESUMEN_H
#define RESUMEN_H

#include "forma/operaciones.h"
#include "funcion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace funcion_interno {

// A spelling of a built-in function that a name of the table hides.
struct s_oculta {
    e_operacion operacion;
    int grafia;  // its index among the row's nombres
    int entrada; // the entry of the table whose name it is
};

// Kept without allocating for the usual table: of at most 64 entries, none
// of whose names is a built-in function's.
struct s_resumen {
    size_t entradas = 0;
    std::uint64_t variables = 0;     // bit i: whether entry i is a variable, for i below 64
    std::vector<bool> mas_variables; // the same for the entries from 64 on
    std::vector<s_oculta> ocultas;   // in the order of the table
};

// The summary of a table of cuantos entries, of which those that malas marks
// (by entry; empty where none is) have faults: such an entry names
// nothing, so it is no variable and hides no built-in.
s_resumen resume_tabla(const function_name *tabla, size_t cuantos, const std::vector<bool> &malas);

// The summary of the table of function_create's language: x alone.
s_resumen resumen_clasico();

// Whether entrada is a variable of the table.
bool es_variable(const s_resumen &t, size_t entrada);

// The index of the first spelling of op that no name of the table t hides,
// -1 when every one is hidden; a null t hides none.
int grafia_visible(const s_resumen *t, e_operacion op);

// The entry that hides the spelling grafia of op; -1 for none.
int entrada_que_oculta(const s_resumen &t, e_operacion op, int grafia);

} // namespace funcion_interno

#endif
