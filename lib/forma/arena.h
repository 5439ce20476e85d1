// Nodes of a tree while it is built, before anyone knows how many it will
// have: taken from blocks that never move, so that the links between them
// hold, then copied into the block of a formula with room for exactly
// them. The wider language's compiler builds its trees here, whatever the
// length of the text.
#ifndef ARENA_H
#define ARENA_H

#include "forma/arbol.h"

#include <cstddef>
#include <vector>

namespace funcion_interno {

class s_arena {
  public:
    s_arena() = default;
    s_arena(const s_arena &) = delete;
    s_arena &operator=(const s_arena &) = delete;
    ~s_arena();

    s_arbol *nuevo(); // a node with every field zero but entrada, -1
    size_t cuantos() const { return usados_; }
    void vacia(); // for another tree, keeping a few blocks for it

  private:
    std::vector<s_arbol *> bloques_;
    size_t usados_ = 0;
};

// A new formula with a copy of the tree at raiz, which has at most nodos
// nodes. comparte: a node may be reached twice (a tree that shares a
// part), and is then copied once and shared in the copy too. con_nombres:
// a formula of function_create_names. Walks with a stack of its own.
s_formula *formula_de_arbol(const s_arbol *raiz, size_t nodos, bool con_nombres, bool comparte);

} // namespace funcion_interno

#endif
