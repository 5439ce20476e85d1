// A compiled formula as the library keeps it: one allocation holding the
// tree the compiler builds and the check walks, then the evaluation form
// that arbol_prepara derives from it. Inside the library only.
#ifndef FORMULA_H
#define FORMULA_H

#include "funcion_internal.h"

namespace funcion_interno {

struct s_nodo;

struct s_formula {
    s_arbol raiz;         // first, so that the handle, the root's address, is the block's
    const s_nodo *evalua; // root of the evaluation form, the last of its nodes
    int variables;        // how many values an evaluation reads
    int capacidad;        // room for this many tree nodes and as many evaluation nodes
    int usados;           // tree nodes taken, the root first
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
// every token takes at least one character.
s_formula *formula_crea(int largo);

} // namespace funcion_interno

#endif
