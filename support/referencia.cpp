#include "referencia.h"

#include "describe.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

using namespace funcion_interno;

namespace {

// Nodes live as long as the compile; the tree points into them.
using s_nodos = std::vector<std::unique_ptr<s_arbol>>;

s_arbol *nuevo(s_nodos &nodos)
{
    nodos.push_back(std::make_unique<s_arbol>());
    return nodos.back().get();
}

void mete(s_nodos &nodos, s_arbol *arbol, s_arbol *a)
{
    if (arbol->tipo == tipo_nul) {
        *arbol = *a;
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
    s_arbol *abajo = nuevo(nodos);
    *abajo = *p;
    a->hoja1 = abajo;
    if (p_old != nullptr)
        p_old->hoja2 = a;
    else
        *arbol = *a;
}

} // namespace

std::string todo_el_arbol(const s_arbol *a)
{
    if (a == nullptr)
        return "-";
    return describe(a->tipo, a->valor, a->operador, a->funcion) + "{" + std::to_string(a->tipo) +
           "," + std::to_string(static_cast<int>(a->operador)) + "," +
           std::to_string(a->prioridad) + "," +
           std::to_string(std::bit_cast<std::uint64_t>(a->valor)) + "," +
           std::to_string(static_cast<int>(a->variable)) + "," + nombre_de(a->funcion) + "," +
           std::to_string(a->cursor) + "}(" + todo_el_arbol(a->hoja1) + " " +
           todo_el_arbol(a->hoja2) + ")";
}

std::string arbol_de_referencia(const char *texto)
{
    s_nodos nodos;
    s_arbol *raiz = nuevo(nodos);
    int prioridad = 0, cursor_old = 0;
    e_tipo tipo = tipo_nul;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica funcion = nullptr;
    for (const char *t = texto;; t = nullptr) {
        parsea(t, &tipo, &valor, &variable, &operador, &funcion);
        if (tipo == tipo_nul)
            break;
        if (tipo == tipo_operador && (operador == '(' || operador == ')')) {
            prioridad += operador == '(' ? -10 : 10;
        } else {
            s_arbol *a = nuevo(nodos);
            a->tipo = tipo;
            a->operador = operador;
            a->prioridad = (tipo == tipo_operador ? prioridad_de(operador) : 0) + prioridad;
            a->valor = valor;
            a->variable = variable;
            a->funcion = funcion;
            a->cursor = cursor_old;
            mete(nodos, raiz, a);
        }
        cursor_old = cursor;
    }
    return todo_el_arbol(raiz);
}
