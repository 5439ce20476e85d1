// Node life and the compiler's insertion by priority numbers.
#include "funcion_internal.h"

#include <new>

namespace funcion_interno {

s_arbol *arbol_crea()
{
    s_arbol *a = new (std::nothrow) s_arbol{};
    if (a == nullptr)
        termina();
    return a;
}

void arbol_destruye(s_arbol *arbol)
{
    if (arbol->hoja1 != nullptr)
        arbol_destruye(arbol->hoja1);
    if (arbol->hoja2 != nullptr)
        arbol_destruye(arbol->hoja2);
    delete arbol;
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

void arbol_mete(s_arbol *arbol, s_arbol *a)
{
    if (arbol->tipo == tipo_nul) {
        if (a->hoja1 != nullptr || a->hoja2 != nullptr)
            termina();
        *arbol = *a; // the root keeps its address: it is the caller's handle
        delete a;
        return;
    }
    s_arbol *p = arbol, *p_old = nullptr;
    while (p != nullptr && a->prioridad < p->prioridad) {
        p_old = p;
        p = p->hoja2;
    }
    if (p == nullptr) {
        p_old->hoja2 = a;
        return;
    }
    if (a->hoja1 != nullptr || a->hoja2 != nullptr)
        termina();
    // a takes the whole subtree that began at p as its first operand.
    s_arbol *abajo = arbol_crea();
    *abajo = *p;
    a->hoja1 = abajo;
    if (p_old != nullptr) {
        p_old->hoja2 = a;
        delete p;
    } else {
        *arbol = *a;
        delete a;
    }
}

} // namespace funcion_interno
