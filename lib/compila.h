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

// The wider language: the tree of a text with the caller's names, in the
// arena, its faults into errores in the order of their places and the
// entries it names into nombrados; and the whole compile of a text, the
// table's faults reported first, its evaluation form prepared.
class s_arena;
struct s_tabla;
struct s_error;
s_arbol *analiza(s_arena &arena, const char *texto, const s_tabla &tabla,
                 std::vector<s_error> &errores, std::vector<int> &nombrados);
s_formula *compila_nombres(const char *texto, const function_name *nombres, size_t cuantos);

// Where the check's reports go: the callback of function_syntax_check, or
// that of function_syntax_check_data with its data.
struct s_informe {
    function_error error = nullptr;
    function_report reporte = nullptr;
    void *datos = nullptr;
    void operator()(const char *mensaje, int posicion) const;
};

// The check: the reports of the tree whose root is arbol, in function_create's
// language, through f_error or through informe; and the faults that a
// formula of names found while compiling, in their order.
struct s_error;
void arbol_comprueba(const s_arbol *arbol);
void arbol_comprueba(const s_arbol *arbol, const s_informe &informe);
void comprueba_nombres(const std::vector<s_error> &errores, const s_informe &informe);

// The evaluation form, once the tree is complete.
void arbol_prepara(s_arbol *raiz);

} // namespace funcion_interno

#endif
