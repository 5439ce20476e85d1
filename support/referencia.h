// A plain compiler by priority numbers, node by node on the heap, whose
// insertion walks the right edge from the root every time: the trees the
// library must build, for comparing with its faster ones.
#ifndef REFERENCIA_H
#define REFERENCIA_H

#include "compila.h"

#include <string>

// Every field of every node of the tree compiled from texto, in pre-order.
std::string arbol_de_referencia(const char *texto);

// The same for a tree the library compiled.
std::string todo_el_arbol(const funcion_interno::s_arbol *raiz);

#endif
