// Node life and the compiler's insertion by priority numbers.
#include "formula.h"
#include "nodo.h"

#include <cstdlib>
#include <new>

namespace funcion_interno {

s_formula *formula_crea(int largo, bool con_nombres)
{
    // One more node than tokens: the first token is copied into the root.
    const int capacidad = largo + 1;
    const size_t tamano =
        sizeof(s_formula) + (capacidad - 1) * sizeof(s_arbol) + capacidad * sizeof(s_nodo);
    static_assert(sizeof(s_arbol) % alignof(s_nombres) == 0 &&
                  sizeof(s_nodo) % alignof(s_nombres) == 0);
    s_formula *f =
        static_cast<s_formula *>(std::malloc(tamano + (con_nombres ? sizeof(s_nombres) : 0)));
    if (f == nullptr)
        termina();
    f->evalua = nullptr;
    f->variables = 1;
    // What a formula of names keeps beside its tree goes at the block's end.
    f->nombres = con_nombres ? new (reinterpret_cast<char *>(f) + tamano) s_nombres{} : nullptr;
    f->capacidad = capacidad;
    f->usados = 0;
    arbol_crea(f); // the root, empty until the first token
    return f;
}

void formula_vacia(s_formula *f)
{
    f->usados = 0;
    f->nombres->errores.clear();
    f->nombres->llamadas.clear();
    arbol_crea(f);
}

s_formula *formula_copia(const s_formula *borrador)
{
    s_formula *f = formula_crea(borrador->usados - 1, true);
    const s_arbol *de = otros_arboles(const_cast<s_formula *>(borrador));
    s_arbol *a = otros_arboles(f);
    // The same links, between the new block's nodes.
    const auto enlace = [&](s_arbol *n) -> s_arbol * {
        if (n == nullptr)
            return nullptr;
        return n == &borrador->raiz ? &f->raiz : a + (n - de);
    };
    const auto copia_nodo = [&](s_arbol &destino, const s_arbol &origen) {
        destino = origen;
        destino.hoja1 = enlace(origen.hoja1);
        destino.hoja2 = enlace(origen.hoja2);
    };
    copia_nodo(f->raiz, borrador->raiz);
    for (int i = 0; i < borrador->usados - 1; i++)
        copia_nodo(a[i], de[i]);
    f->usados = borrador->usados;
    f->nombres->errores = borrador->nombres->errores;
    f->nombres->llamadas.resize(borrador->nombres->llamadas.size());
    return f;
}

s_arbol *arbol_crea(s_formula *f)
{
    if (f->usados == f->capacidad)
        termina();
    s_arbol *a = f->usados == 0 ? &f->raiz : otros_arboles(f) + (f->usados - 1);
    f->usados++;
    *a = s_arbol{};
    return a;
}

void arbol_destruye(s_arbol *raiz)
{
    s_formula *f = formula_de(raiz);
    if (f->nombres != nullptr)
        f->nombres->~s_nombres();
    std::free(f);
}

int prioridad_de(char c)
{
    switch (c) {
    case '^':
        return 1;
    case '*':
    case '/':
        return 2;
    case '+':
    case '-':
        return 4;
    default:
        return -1;
    }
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

} // namespace funcion_interno
