// The check: a depth-first walk that reports every misplaced or missing
// piece of a tree through the caller's callback, in walk order.
#include "compila.h"
#include "forma/formula.h"

namespace funcion_interno {

namespace {

void informa(const char *mensaje, int posicion)
{
    if (f_error != nullptr)
        f_error(mensaje, posicion);
}

// A number or x with an operand: the operator that should join them is missing.
void comprueba_hoja_de_sobra(const s_arbol *arbol, const s_arbol *hoja)
{
    if (hoja == nullptr)
        return;
    informa("Missing Operator", arbol->cursor);
    arbol_comprueba(hoja);
}

} // namespace

void comprueba_nombres(const std::vector<s_error> &errores)
{
    for (const s_error &e : errores)
        informa(e.mensaje, e.posicion);
}

void arbol_comprueba(const s_arbol *arbol)
{
    switch (arbol->tipo) {
    case tipo_nul:
        informa("Bad Tree", cursor);
        return;
    case tipo_valor:
    case tipo_variable:
        comprueba_hoja_de_sobra(arbol, arbol->hoja1);
        comprueba_hoja_de_sobra(arbol, arbol->hoja2);
        return;
    case tipo_operador:
        if (arbol->hoja2 == nullptr)
            informa("Missing Second Operator", arbol->cursor);
        else
            arbol_comprueba(arbol->hoja2);
        if (arbol->hoja1 != nullptr)
            arbol_comprueba(arbol->hoja1);
        else if (arbol->operador != '+' && arbol->operador != '-')
            informa("Missing First Operator", arbol->cursor);
        return;
    case tipo_funcion:
        if (arbol->funcion == nullptr)
            informa("Unknow Function", arbol->cursor);
        if (arbol->hoja1 != nullptr)
            informa("Missing Operator", arbol->cursor);
        if (arbol->hoja2 == nullptr)
            informa("Missing Argument", arbol->cursor);
        else
            arbol_comprueba(arbol->hoja2);
        return;
    case tipo_llamada: // the wider language's, whose faults analiza finds
    case tipo_usuario:
    case tipo_lista:
        return;
    }
}

} // namespace funcion_interno
