// Readable forms of tokens and trees, for comparing with expected tables.
#ifndef DESCRIBE_H
#define DESCRIBE_H

#include "compila.h"

#include <string>

// "sin", "log10", ...; "?" for no function, "<other>" for an unknown pointer.
std::string nombre_de(funcion_interno::f_matematica f);

// A token or node: a number as %g, x, an operator in quotes, a function name.
std::string describe(funcion_interno::e_tipo tipo, double valor, char operador,
                     funcion_interno::f_matematica f);

// A tree as token:cursor (first, second), with "none" for a missing operand.
std::string describe(const funcion_interno::s_arbol *arbol);

#endif
