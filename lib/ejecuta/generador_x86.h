// What the two x86-64 generators share, the one of one value at a time
// (nativo_x86.cpp) and the one of blocks of values (vector_x86.cpp): both
// read the evaluation form in order and keep the program's registers in
// xmm1..xmm11 (or the ymm registers of the same numbers) while they can and
// in slots otherwise, so the state of each register, the jumps waiting for
// their target and the calls that keep no xmm register are tracked alike.
// Both write into pages of their own, never writable and executable at once.
#ifndef GENERADOR_X86_H
#define GENERADOR_X86_H

#include "forma/programa.h"

#include <xbyak/xbyak.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace funcion_interno {

constexpr int xmms = 11;                // registers' values in xmm1..xmm11
constexpr int registros_maximos = 480;  // more, and a formula stays interpreted
constexpr int pendientes_maximos = 256; // jumps waiting for their target: nesting of if()

// The state of a program register in the code being generated.
struct s_registro {
    bool en_xmm;   // its xmm holds its value
    bool guardado; // its slot holds its value
    bool vivo;     // an instruction still to come reads it
};

// A jump whose target is the instruction destino, not yet reached; at it,
// only the register conserva may stay in its xmm.
struct s_pendiente {
    int destino;
    size_t desde;
    int conserva;
};

template <class F> const void *direccion(F f) { return reinterpret_cast<const void *>(f); }

class s_generador_x86 : public Xbyak::CodeGenerator {
  public:
    // Made once per process, with no buffer of its own: each formula's code
    // goes where empieza_en says. Its label manager takes two list nodes from
    // the heap as it is made; nothing else here allocates.
    s_generador_x86() : CodeGenerator(0, &nada_) {}
    virtual ~s_generador_x86() = default;

  protected:
    // The code for p into the largo bytes at codigo, its constants into
    // constantes; every register free, no jump waiting.
    void empieza_en(uint8_t *codigo, size_t largo, double *constantes, const s_programa *p);

    // Room for a constant of copias copies of v, aligned to its size.
    const double *constante(double v, int copias = 1);

    // Every register free and in no xmm: the start of a value's evaluation.
    void reinicia_registros();

    static Xbyak::Xmm xmm_de(int k) { return Xbyak::Xmm(1 + k % xmms); }

    // Register k into its slot, if its value is nowhere else.
    void guarda(int k);

    // The registers that the instruction i reads for the last time are free.
    void mueren(const s_instruccion &i);

    // Register k takes a new value in its xmm, whose former register, if
    // still to be read, goes to its slot first (a store: no xmm changes).
    Xbyak::Xmm escribe(int k);

    // Before a call, which keeps no xmm register: every register still to
    // be read goes to its slot, and none is in its xmm after.
    void antes_de_llamar();
    void despues_de_llamar();

    void llama(const void *f);

    // The place of the next instruction, as the target of a jump patched in
    // later.
    const void *aqui() const { return getCurr(); }

    // A jump emitted by instruccion, whose target is patched in later: the
    // offset just past it.
    template <class F> size_t salto(F &&instruccion)
    {
        instruccion();
        return getSize();
    }

    // Points the jump that ends at offset desde to the offset hasta.
    void apunta(size_t desde, size_t hasta);

    // The jumps to instruction i land here, where only the register they
    // keep is in its xmm.
    void llega(int i);
    void espera(int destino, size_t desde, int conserva);

    // How many jumps wait for their target.
    int pendientes() const { return n_pendientes_; }

    // Emits the store of register k's xmm into its slot.
    virtual void al_hueco(int k) = 0;

    const s_programa *p_ = nullptr;
    std::array<s_registro, registros_maximos> estado_{};
    std::array<int, xmms> ocupa_{}; // per xmm, the register it holds; -1: none
    bool desbordado_ = false;       // a jump found no room to wait

  private:
    static inline uint8_t nada_ = 0;
    double *constantes_ = nullptr;
    int n_constantes_ = 0;
    std::array<s_pendiente, pendientes_maximos> pendientes_{};
    int n_pendientes_ = 0;
};

// Pages for one formula's code: a header, the constants, then the code,
// whose entry point has before it its distance from the pages' start.
struct s_paginas {
    uint8_t *base = nullptr;
    size_t largo = 0;
    double *constantes = nullptr; // 32-byte aligned
    uint8_t *codigo = nullptr;
    size_t largo_codigo = 0;
};

// Read-write pages for n_constantes doubles and largo_codigo bytes of code;
// false when none can be had.
bool reserva_paginas(size_t n_constantes, size_t largo_codigo, s_paginas &p);

// The pages made read-execute, only those the usado bytes of code take kept,
// with sala and carriles in the header; the entry point, or null (the pages
// given back) when they cannot be made executable.
void *publica_paginas(const s_paginas &p, size_t usado, uint32_t sala, uint32_t carriles);

// Gives back pages that were never published.
void devuelve_paginas(const s_paginas &p);

// Frees published code.
void libera_paginas(void *codigo);

// What publica_paginas wrote in the header of the code at codigo.
uint32_t sala_de_paginas(const void *codigo);
uint32_t carriles_de_paginas(const void *codigo);

} // namespace funcion_interno

#endif
