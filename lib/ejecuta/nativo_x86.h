// The generator of one value at a time (genera_nativo, genera_nativo.h):
// x86-64 code for an evaluation form, assembled with xbyak. Its two halves:
// nativo_x86.cpp (every instruction but the square) and
// nativo_cuadrado_x86.cpp (the square, checked inline, and its call of pow
// out of line).
#ifndef NATIVO_X86_H
#define NATIVO_X86_H

#include "ejecuta/generador_x86.h"
#include "forma/programa.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace funcion_interno {

constexpr int saltos_por_cuadrado = 4;
constexpr int frios_al_final = 32; // out-of-line calls of pow kept for the end

// A square whose check failed: the jumps to patch, the registers to keep in
// their slots across the call of pow, and where to return.
struct s_cuadrado_frio {
    std::array<size_t, saltos_por_cuadrado> saltos;
    int registro;                // the base's, which receives the result
    std::array<int, xmms> quien; // per xmm, the register it keeps; -1: none
    const double *dos;
    size_t vuelta;
};

// The generator of one value at a time.
class s_generador : public s_generador_x86 {
  public:
    using Xmm = Xbyak::Xmm;
    using Reg64 = Xbyak::Reg64;
    using Address = Xbyak::Address;
    using Operand = Xbyak::Operand;

    // The code for p into the largo bytes at codigo, its constants into
    // constantes. False when it would not fit.
    bool genera(uint8_t *codigo, size_t largo, double *constantes, const s_programa *p, bool marco);

  private:
    uint32_t marco_ = 0;       // the frame's bytes
    uint32_t argumentos_ = 0;  // where the arguments of a caller's function go in it
    bool marco_propio_ = true; // whether the code makes a frame
    Reg64 variables_ = rbx;
    bool con_fma_ = false;
    bool en_cola_ = false; // the last call ended the code with a jump
    const double *signo_ = nullptr, *abs_ = nullptr, *uno_ = nullptr, *k27_ = nullptr,
                 *dos_ = nullptr, *minimo_ = nullptr, *maximo_ = nullptr, *factor_ = nullptr;
    std::array<s_cuadrado_frio, frios_al_final> frios_{};
    int n_frios_ = 0;

    void pon_constantes();

    // Code that calls nothing, jumps nowhere and keeps every register in
    // an xmm needs no frame: the variables stay in rdi, and a square's call
    // of pow makes a frame of its own. Otherwise rbx holds the variables'
    // address; its push leaves the stack 16-byte aligned, which the frame
    // keeps at every call.
    void empieza(bool marco);

    // Undoes the frame, before the return.
    void sal();

    Address hueco(int k) const { return qword[rsp + 8 * k]; }
    Address en(const double *c) const { return ptr[rip + static_cast<const void *>(c)]; }

    // Variable i of the caller's array. Reading a variable is this one place.
    Address variable(int i) const { return qword[variables_ + 8 * i]; }

    // Where operand o is read: a constant, the caller's array, an xmm or a slot.
    Operand &donde(const s_operando &o, Address &a, Xmm &x);

    void lee_en(const Xmm &r, const s_operando &o);

    // r = r op o, for an instruction op of SSE2 that takes a register or memory.
    using f_instruccion = void (Xbyak::CodeGenerator::*)(const Xmm &, const Operand &);
    void opera(f_instruccion op, const Xmm &r, const s_operando &o);

    void al_hueco(int k) override { movsd(hueco(k), xmm_de(k)); }

    void instruccion(int i);
    bool en_su_xmm(const s_operando &o) const;
    Xmm destino_con(int d, const s_operando &p);
    void binaria(const s_instruccion &i, f_instruccion op, bool conmuta);
    void cociente(const s_instruccion &i);
    void compara(const s_instruccion &i, uint8_t predicado, bool invertida);
    void logica(const s_instruccion &i, bool y);
    void unaria(const s_instruccion &i);
    void funcion(int indice, const s_instruccion &i);
    void si(int indice, const s_instruccion &i);
    void rama(int indice, const s_instruccion &i);
    void fin_si(const s_instruccion &i);
    void llamada(const s_instruccion &i);
    // nativo_cuadrado_x86.cpp
    void error_de_cuadrado(const Xmm &b, const Xmm &p, const Xmm &error);
    void cuadrado(const s_instruccion &i);
    void cuadrado_frio(const s_cuadrado_frio &frio);

    // The value in xmm14 becomes register d's.
    void desde_xmm14(int d) { movapd(escribe(d), xmm14); }

    s_operando primero(const s_instruccion &i) const { return {i.k1, i.a, i.valor}; }
    s_operando segundo(const s_instruccion &i) const { return {i.k2, i.b, i.valor}; }
};

} // namespace funcion_interno

#endif
