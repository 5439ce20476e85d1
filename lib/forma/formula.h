// A compiled formula as the library keeps it: one allocation holding the
// tree the compiler builds and the check walks, and the evaluation form
// that arbol_prepara derives from it (programa.h). Inside the library only.
#ifndef FORMULA_H
#define FORMULA_H

#include "forma/arbol.h"
#include "forma/resumen.h"
#include "funcion.h"

#include <string>
#include <vector>

namespace funcion_interno {

struct s_programa;

// A report of the check: its message and the index of the character at fault.
struct s_error {
    const char *mensaje;
    int posicion;
};

// An entry of the caller's table that a formula names, kept in the formula,
// since the caller may free the table once the formula is compiled.
struct s_entrada {
    int indice; // its index in the table
    std::string nombre;
    int clase;    // its function_kind, as the integer the caller wrote
    double valor; // a constant's
    int variable; // a variable's index among the table's variables
    int aridad;   // a callback's
    function_callback callback;
    void *datos;
};

// What a formula of function_create_names keeps beside its tree.
struct s_nombres {
    std::vector<s_error> errores;    // found while compiling, in the order of the text
    std::vector<s_entrada> entradas; // those it names, by index
    s_resumen resumen;               // what it keeps of the rest of the table (resumen.h)
};

// The entry of index indice that the formula names; null for none.
const s_entrada *entrada_de(const s_nombres &nombres, int indice);

struct s_formula {
    s_arbol raiz;         // first, so that the handle, the root's address, is the block's
    s_programa *programa; // the evaluation form, an allocation of its own
    int variables;        // how many values an evaluation reads
    s_nombres *nombres;   // for a formula of function_create_names only
    bool llama;           // whether its evaluation form calls the caller's functions
    int capacidad;        // room for this many tree nodes
    int usados;           // tree nodes taken, the root first
    // Native code (nativo.h), read and written through std::atomic_ref:
    void *nativo;     // its entry point, null while the formula is interpreted
    long por_evaluar; // values left to evaluate interpreted; negative: never switches
    void *vector;     // the code for blocks, made at the first bulk call after the switch;
                      // null before, nativo_sin_vector where there is none
};

// The tree's other nodes follow the header.
inline s_arbol *otros_arboles(s_formula *f) { return reinterpret_cast<s_arbol *>(f + 1); }

// A tree node's place in its formula: the root 0, the others from 1 on.
inline int indice_de(const s_formula *f, const s_arbol *a)
{
    return a == &f->raiz ? 0 : static_cast<int>(a - otros_arboles(const_cast<s_formula *>(f))) + 1;
}
inline s_formula *formula_de(const s_arbol *raiz)
{
    return reinterpret_cast<s_formula *>(const_cast<s_arbol *>(raiz));
}

// Room for a text of largo characters: every node comes from a token, and
// every token takes at least one character. con_nombres: with the s_nombres
// of a formula of function_create_names.
s_formula *formula_crea(int largo, bool con_nombres);

} // namespace funcion_interno

#endif
