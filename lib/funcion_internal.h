// Inside of the funcion library: the node record, the tokenizer and the tree
// routines. Not installed; only the library and its tests include it.
#ifndef FUNCION_INTERNAL_H
#define FUNCION_INTERNAL_H

#include "funcion.h"

namespace funcion_interno {

enum e_tipo {
    tipo_nul = 0,      // empty root: the text yielded no node
    tipo_valor = 1,    // a number in valor
    tipo_variable = 2, // the variable x
    tipo_operador = 3, // "^", "*", "/", "+" or "-" in operador
    tipo_funcion = 4,  // funcion applied to hoja2; null funcion: unknown name
};

using f_matematica = double (*)(double);
struct s_arbol;
using f_calculo = double (*)(const s_arbol *);

struct s_arbol {
    e_tipo tipo;
    char operador;
    int prioridad; // lower binds tighter
    double valor;
    char variable;
    f_matematica funcion;
    s_arbol *hoja1;    // first operand
    s_arbol *hoja2;    // second operand, or the argument of a function
    int cursor;        // index in the text of the token that made the node
    f_calculo calcula; // evaluates the node; set by arbol_prepara
};

// Module state, shared by every tree.
extern char copia[1024]; // private copy of the text being tokenized
extern int cursor;       // index in copia of the next character to read
extern int inc;          // length of the name matched last
extern int prioridad_global;
extern double x;
extern function_error f_error;

s_arbol *arbol_crea();
void arbol_destruye(s_arbol *arbol);
void arbol_mete(s_arbol *arbol, s_arbol *a);
void arbol_prepara(s_arbol *arbol);         // once the tree is complete
double arbol_calcula(const s_arbol *arbol); // of a prepared tree
void arbol_comprueba(const s_arbol *arbol);

int prioridad_de(char c);
bool equal(const char *s2);
void parsea(const char *texto, e_tipo *tipo, double *valor, char *variable, char *operador,
            f_matematica *funcion);

} // namespace funcion_interno

#endif
