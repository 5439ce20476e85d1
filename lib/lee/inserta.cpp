// Compiling function_create's language by priority numbers: each token's
// node is inserted into the tree built so far, by its priority.
#include "compila.h"
#include "forma/formula.h"
#include "termina.h"

namespace funcion_interno {

int prioridad_de(char c)
{
    const e_operacion op = operacion_de_operador(c, 2);
    return op != op_mal && fila(op).clasica ? fila(op).prioridad_clasica : -1;
}

// Every insertion lands on the right edge of the tree (the root, its second
// operand, that one's second operand, ...) and leaves the new node at its
// bottom, below nodes of strictly higher priority. So the walk down from the
// root, which stops at the first node whose priority is not above the new
// one's, stops where popping from the bottom the nodes of a priority not
// above it would end: each node is pushed once and popped once, and every
// shape compiles in time linear in its length.
void arbol_mete(s_borde &borde, s_arbol *a)
{
    s_arbol *raiz = borde.nodos[0];
    if (raiz->tipo == tipo_nul) {
        if (a->hoja1 != nullptr || a->hoja2 != nullptr)
            termina();
        *raiz = *a; // the root keeps its address: it is the caller's handle
        return;
    }
    int i = borde.alto;
    while (i > 0 && a->prioridad >= borde.nodos[i - 1]->prioridad)
        i--;
    if (i < borde.alto) {
        if (a->hoja1 != nullptr || a->hoja2 != nullptr)
            termina();
        // a takes the whole subtree that began at the edge node p as its
        // first operand, and p's place.
        s_arbol *p = borde.nodos[i];
        if (i > 0) {
            a->hoja1 = p;
            borde.nodos[i - 1]->hoja2 = a;
        } else { // p is the root, whose address stays: the two swap contents
            const s_arbol nuevo = *a;
            *a = *raiz;
            *raiz = nuevo;
            raiz->hoja1 = a;
            a = raiz;
        }
        borde.alto = i;
    } else {
        borde.nodos[borde.alto - 1]->hoja2 = a;
    }
    borde.nodos[borde.alto++] = a;
}

namespace {

s_arbol *nodo_de_token(s_formula *f, e_tipo tipo, double valor, char variable, char operador,
                       f_matematica funcion, int cursor_old)
{
    s_arbol *a = arbol_crea(f);
    a->tipo = tipo;
    a->valor = valor;
    a->variable = variable;
    a->operador = operador;
    a->funcion = funcion;
    a->prioridad = (tipo == tipo_operador ? prioridad_de(operador) : 0) + prioridad_global;
    a->cursor = cursor_old;
    return a;
}

} // namespace

s_formula *compila(const char *texto, int largo)
{
    s_formula *f = formula_crea(largo, false);
    s_borde borde;
    borde.nodos[0] = &f->raiz;
    borde.alto = 1;
    prioridad_global = 0;
    int cursor_old = 0;
    // Out-parameters keep what the tokenizer does not write, as each node
    // copies all of them whatever its kind.
    e_tipo tipo = tipo_nul;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica funcion = nullptr;
    do {
        parsea(texto, &tipo, &valor, &variable, &operador, &funcion);
        texto = nullptr;
        if (tipo == tipo_operador && (operador == '(' || operador == ')'))
            prioridad_global += operador == '(' ? -10 : 10;
        else if (tipo != tipo_nul)
            arbol_mete(borde,
                       nodo_de_token(f, tipo, valor, variable, operador, funcion, cursor_old));
        cursor_old = cursor;
    } while (tipo != tipo_nul);
    return f;
}

} // namespace funcion_interno
