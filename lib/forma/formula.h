// A compiled formula as the library keeps it: one allocation holding the
// tree the compiler builds and the check walks, then the evaluation form
// that arbol_prepara derives from it. Inside the library only.
#ifndef FORMULA_H
#define FORMULA_H

#include "forma/arbol.h"
#include "forma/tabla.h"
#include "funcion.h"

#include <string>
#include <vector>

namespace funcion_interno {

struct s_nodo;
struct s_llamada;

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
    std::vector<s_llamada> llamadas; // one per call of a caller's function or of if
    std::vector<s_entrada> entradas; // those it names, by index
    s_tabla tabla;                   // what it keeps of the rest of the table (tabla.h)
};

// The entry of index indice that the formula names; null for none.
const s_entrada *entrada_de(const s_nombres &nombres, int indice);

struct s_formula {
    s_arbol raiz;         // first, so that the handle, the root's address, is the block's
    const s_nodo *evalua; // root of the evaluation form, the last of its nodes
    int variables;        // how many values an evaluation reads
    s_nombres *nombres;   // for a formula of function_create_names only
    int capacidad;        // room for this many tree nodes and as many evaluation nodes
    int usados;           // tree nodes taken, the root first
    // Native code (nativo.h), read and written through std::atomic_ref:
    void *nativo;     // its entry point, null while the formula is interpreted
    long por_evaluar; // values left to evaluate interpreted; negative: never switches
};

// The tree's other nodes follow the header, the evaluation nodes follow them.
inline s_arbol *otros_arboles(s_formula *f) { return reinterpret_cast<s_arbol *>(f + 1); }
inline s_nodo *nodos_de(s_formula *f)
{
    return reinterpret_cast<s_nodo *>(otros_arboles(f) + (f->capacidad - 1));
}
inline s_formula *formula_de(const s_arbol *raiz)
{
    return reinterpret_cast<s_formula *>(const_cast<s_arbol *>(raiz));
}

// Room for a text of largo characters: every node comes from a token, and
// every token takes at least one character. con_nombres: with the s_nombres
// of a formula of function_create_names.
s_formula *formula_crea(int largo, bool con_nombres);

// Empties a formula of function_create_names for another compile.
void formula_vacia(s_formula *f);

// A new formula of function_create_names with the tree of borrador, its
// faults and room for its calls, and no more room than its tree takes.
s_formula *formula_copia(const s_formula *borrador);

} // namespace funcion_interno

#endif
