// Trees as the derivative builds them: nodes in a vector, linked by index,
// and one node for each operation that it makes on the same operands, so
// that a subexpression the rules make twice is one node and the tree is a
// DAG. The nodes of the formula derived are taken as they are, each once,
// never merged with one another; a call of the caller's function, among
// them, is never shared, as it is called once per evaluation of its node. As nodes are made,
// numbers fold as preparing folds them, and the few rewritings that change no bit of any value
// apply. Inside the library only.
#ifndef TERMINO_H
#define TERMINO_H

#include "forma/arbol.h"

#include <cstdint>
#include <vector>

namespace funcion_interno {

// No node: a missing operand, or a derivative that is 0.
constexpr int nulo = -1;

// A node: the fields of s_arbol that the wider language's trees use, with
// the indices of its operands.
struct s_termino {
    e_tipo tipo = tipo_valor;
    char operador = 0; // tipo_operador's
    int indice = 0;    // as in s_arbol
    int entrada = -1;  // as in s_arbol
    int cursor = 0;
    double valor = 0.0;
    int hoja1 = nulo;
    int hoja2 = nulo;
};

class s_obra {
  public:
    std::vector<s_termino> nodos;

    // Room for about n nodes, made at once rather than by doubling.
    void reserva(size_t n);

    // t as it is, a new node: a node of the formula derived, which nodes
    // made later may share but for a call of the caller's function.
    int agrega(const s_termino &t);

    int numero(double v, int cursor);
    // A sign ("-", "+" or "!") on a, and an operator on a and b, by code.
    int signo(char operador, int a, int cursor);
    int binaria(char operador, int a, int b, int cursor);
    // A built-in function on the arguments listed from lista (lista()).
    int llamada(e_operacion op, int lista, int cursor);
    int lista(int argumento, int siguiente, int cursor);

    bool es_numero(int i) const { return i != nulo && nodos[i].tipo == tipo_valor; }
    // Whether i is the number v, to the bit (0 is not -0).
    bool es(int i, double v) const;

  private:
    // The nodes made by the operations above, by their contents: open
    // addressing over indices of nodos, -1 where free, half full at most.
    std::vector<int> unicos = std::vector<int>(64, nulo);
    size_t ocupados = 0;

    // The node equal to t but for its cursor, made if there is none yet.
    int unico(const s_termino &t);
    // The node equal to t; where there is none, nuevo (t's own index, or
    // nulo to append t) becomes it.
    int busca(const s_termino &t, int nuevo);
    void crece();
    // The number that the operation op gives on numbers, where it folds.
    int pliega(e_operacion op, double p, double q, int cursor);
};

// The operands of node i, at most aridad_maxima, into operandos; returns how many.
int operandos_de(const s_obra &o, int i, int *operandos);

} // namespace funcion_interno

#endif
