// The generator of blocks of values (genera_vector, genera_nativo.h): code
// that runs the evaluation form over vectors of 4 values (AVX2 and FMA) or 2
// (SSE2), a loop over the block inside it. Its two halves: vector_x86.cpp
// (the loop and the instructions computed on whole vectors) and
// vector_carriles_x86.cpp (what runs one value at a time: the calls, the
// values a vector instruction does not give as the C function does, and
// if() where it jumps).
//
// While it runs, r12 is the block's offset in bytes, r13 the mask of the
// busy lanes (bit k: lane k), r14 the room its caller lends, rbp the
// results' array, rbx the variables' arrays and r15 the array of the
// variable read first. Lanes outside r13 compute whatever their inputs give
// but call nothing, and their results are never stored.
#ifndef VECTOR_X86_H
#define VECTOR_X86_H

#include "ejecuta/generador_x86.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace funcion_interno {

constexpr int frios_maximos = 64;         // out-of-line code kept for the end
constexpr int instrucciones_baratas = 16; // if() of at most this many, pure, is a select
constexpr int sala_fin = 0;               // the room: where the whole vectors end, bytes
constexpr int sala_cola = 8;              // the last, overlapping vector's offset; 0: none
constexpr int sala_mascara_cola = 16;     // its busy lanes
constexpr int sala_fallos = 20;           // the lanes an out-of-line call is for
constexpr int sala_argumentos = 32;       // a caller's function's arguments, one value's
constexpr int sala_entradas = 32 + 8 * 8; // the operands of a call, a vector each
constexpr uint8_t cmp_igual = 0, cmp_menor = 1, cmp_menor_igual = 2, cmp_desordenado = 3,
                  cmp_distinto = 4, cmp_mayor_igual = 13; // 13: AVX only

// The instructions of two operands the generator emits packed.
enum e_empaquetada : unsigned char {
    e_suma,
    e_resta,
    e_producto,
    e_cociente,
    e_y_bits,
    e_y_no_bits, // ~p & q
    e_o_bits,
    e_xor_bits,
    e_minimo,
    e_maximo,
};

// Code out of line that calls a C function of two arguments for the lanes
// in eax, from the vectors in ymm13 and ymm14 (or a constant second
// argument), over the vector in ymm15, into the register registro; the
// registers quien keep their values across the calls.
struct s_frio {
    size_t salto;
    int registro;
    std::array<int, xmms> quien; // per xmm, the register it keeps; -1: none
    const void *funcion;
    const double *segundo; // null: ymm14's lanes
    size_t vuelta;
};

// An if() whose code is being generated: a select, or jumps keeping the
// busy lanes at level nivel of the room's stack of masks.
struct s_si_abierto {
    bool selecciona;
    int nivel;
};

class s_generador_vector : public s_generador_x86 {
  public:
    // The code of p into the pages pg, of 4 lanes with AVX2 and FMA or 2 with
    // SSE2, for ifs nested niveles deep at most. False when it would not fit.
    bool genera(const s_paginas &pg, const s_programa *p, bool avx, int niveles);

    // The bytes of room the code generated last takes.
    uint32_t sala() const { return static_cast<uint32_t>(h_ + p_->registros * ancho_); }

  private:
    bool avx_ = false;
    int carriles_ = 2;
    int ancho_ = 16;                       // bytes per vector
    int lleno_ = 3;                        // the mask of every lane
    int salida_ = 0;                       // the room: one vector of results of calls
    int niveles_ = 0;                      // the masks of the ifs that jump, 8 bytes per level
    int h_ = 0;                            // the registers' slots
    int fijada_ = -1;                      // the variable whose array r15 holds
    int nivel_ = 0;                        // ifs that jump, open
    bool minimo_ = false, maximo_ = false; // whether minpd and maxpd give fmin's and fmax's zeros
    const double *signo_ = nullptr, *abs_ = nullptr, *uno_ = nullptr, *k27_ = nullptr,
                 *dos_ = nullptr, *minimo_c_ = nullptr, *maximo_c_ = nullptr, *factor_ = nullptr;
    std::array<s_frio, frios_maximos> frios_{};
    int n_frios_ = 0;
    std::array<s_si_abierto, pendientes_maximos> abiertos_{};
    int n_abiertos_ = 0;

    // vector_x86.cpp
    Xbyak::Xmm v(int indice) const;
    Xbyak::Xmm r(int registro) const { return v(xmm_de(registro).getIdx()); }
    Xbyak::Address hueco(int k) const;
    Xbyak::Address en(const double *c) const;
    Xbyak::Address en_sala(int desplazamiento) const;
    void al_hueco(int k) override;
    void pon_constantes();
    void prologo();
    void epilogo(size_t arriba);
    void mueve(const Xbyak::Xmm &d, const Xbyak::Xmm &s);
    void carga_de(const Xbyak::Xmm &d, const Xbyak::Address &a);
    void almacena(const Xbyak::Address &a, const Xbyak::Xmm &x);
    void opera(e_empaquetada k, const Xbyak::Xmm &d, const Xbyak::Xmm &p, const Xbyak::Operand &q);
    void compara(const Xbyak::Xmm &d, const Xbyak::Xmm &p, const Xbyak::Operand &q, uint8_t pred);
    void cero(const Xbyak::Xmm &x);
    void mascara(const Xbyak::Reg32 &bits, const Xbyak::Xmm &x);
    Xbyak::Address variable(int j, const Xbyak::Reg64 &base);
    Xbyak::Operand &donde(const s_operando &o, Xbyak::Address &a, Xbyak::Xmm &x,
                          const Xbyak::Reg64 &base);
    Xbyak::Operand &como_ultimo(const s_operando &o, Xbyak::Address &a, Xbyak::Xmm &x,
                                const Xbyak::Xmm &auxiliar, const Xbyak::Reg64 &base);
    Xbyak::Xmm en_registro(const s_operando &o, const Xbyak::Xmm &auxiliar,
                           const Xbyak::Reg64 &base);
    void carga(const Xbyak::Xmm &d, const s_operando &o);
    void instruccion(int indice);
    void binaria(const s_instruccion &i, e_empaquetada k, s_operando p, s_operando q);
    void cociente(const s_instruccion &i);
    void comparacion(const s_instruccion &i, uint8_t pred, bool invertida);
    void logica(const s_instruccion &i, bool y);
    void unaria(const s_instruccion &i);
    void error_de_cuadrado(const Xbyak::Xmm &b, const Xbyak::Xmm &p, const Xbyak::Xmm &e);
    void cuadrado(const s_instruccion &i);
    void minimo_maximo(const s_instruccion &i, bool minimo);

    // vector_carriles_x86.cpp
    template <class F> void por_carriles(const Xbyak::Operand &bits, F &&cuerpo);
    template <class F> void por_ocupados(F &&cuerpo);
    void movsd_(const Xbyak::Operand &d, const Xbyak::Operand &s);
    void de_carriles(const Xbyak::Xmm &d);
    void a_entrada(int k, const s_operando &o);
    void funcion(const s_instruccion &i);
    void llamada(const s_instruccion &i);
    s_frio nuevo_frio(int registro, const void *f, const double *segundo) const;
    void cierra_frio(s_frio &frio);
    void emite_frio(const s_frio &frio);
    bool barata(int indice) const;
    void elige(const Xbyak::Xmm &d, const Xbyak::Xmm &m, const Xbyak::Xmm &a, const Xbyak::Xmm &b);
    void si(int indice, const s_instruccion &i);
    void rama(int indice, const s_instruccion &i);
    void fin_si(const s_instruccion &i);

    static s_operando primero(const s_instruccion &i) { return {i.k1, i.a, i.valor}; }
    static s_operando segundo(const s_instruccion &i) { return {i.k2, i.b, i.valor}; }
};

} // namespace funcion_interno

#endif
