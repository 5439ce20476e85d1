// The tree that both front ends build and the check walks: one node per
// token, with its operands below it.
#ifndef ARBOL_H
#define ARBOL_H

#include "forma/operaciones.h"

namespace funcion_interno {

enum e_tipo {
    tipo_nul = 0,      // empty root: the text yielded no node
    tipo_valor = 1,    // a number in valor
    tipo_variable = 2, // the variable x
    tipo_operador = 3, // "^", "*", "/", "+" or "-" in operador
    tipo_funcion = 4,  // funcion applied to hoja2; null funcion: unknown name
    // Only in the wider language of function_create_names:
    tipo_llamada = 5, // the built-in operation indice on the arguments listed from hoja2
    tipo_usuario = 6, // the caller's function at index indice of its table, likewise
    tipo_lista = 7,   // an argument: hoja1 its formula, hoja2 the next argument's tipo_lista
};

struct s_arbol {
    e_tipo tipo;
    char operador;
    int prioridad; // lower binds tighter
    double valor;
    char variable;
    f_matematica funcion;
    s_arbol *hoja1;   // first operand
    s_arbol *hoja2;   // second operand, or the argument of a function
    int cursor;       // index in the text of the token that made the node
    int indice;       // a variable's index; tipo_llamada's and tipo_usuario's, above
    int entrada = -1; // the entry of the caller's table that the node names; -1: none
};

// A tree's nodes come from the block of its formula (formula.h); the first
// is its root, which is the formula's handle.
struct s_formula;
s_arbol *arbol_crea(s_formula *f);  // a node with every field zero
void arbol_destruye(s_arbol *raiz); // frees the whole formula

} // namespace funcion_interno

#endif
