// The compiler's entry points, as the library's public functions call
// them: the two front ends, the check and the preparation of the evaluation
// form; and the module state that the public functions keep.
#ifndef COMPILA_H
#define COMPILA_H

#include "forma/arbol.h"
#include "funcion.h"
#include "lee/tokens.h"

#include <vector>

namespace funcion_interno {

// The module state beside the tokenizer's (tokens.h), one set per thread:
// the priority offset of the current parenthesis depth, the value of x last
// evaluated, and the check's callback.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit int prioridad_global;
[[gnu::tls_model("initial-exec")]] extern thread_local constinit double x;
[[gnu::tls_model("initial-exec")]] extern thread_local constinit function_error f_error;

// function_create's language: the tree of a text of largo characters, by
// priority numbers; and an operator's priority, lower binding tighter, -1
// for a character that is none.
s_formula *compila(const char *texto, int largo);
int prioridad_de(char c);

// The right edge of a tree being built, from its root down.
struct s_borde {
    s_arbol *nodos[largo_copia + 1];
    int alto;
};
void arbol_mete(s_borde &borde, s_arbol *a);

// The wider language: the tree of a text with the caller's names, and the
// faults it has, into f, whose room is for three times its length; and the
// whole compile of a text, its evaluation form prepared.
void analiza(s_formula *f, const char *texto, const function_name *tabla, size_t cuantos);
s_formula *compila_nombres(const char *texto, const function_name *tabla, size_t cuantos);

// The check: the reports of a tree of function_create's language, or the
// faults that analiza found, in their order.
struct s_error;
void arbol_comprueba(const s_arbol *arbol);
void comprueba_nombres(const std::vector<s_error> &errores);

// The evaluation form, once the tree is complete.
void arbol_prepara(s_arbol *raiz);

} // namespace funcion_interno

#endif
