// x86-64 code for an evaluation form, assembled with xbyak. The program's
// instructions are taken in order, each emitted as the SSE2 scalar
// instructions the interpreter's routines compile to, with the operands in
// the same order: no fused multiply-add, no reassociation. The program's
// registers live in xmm1..xmm11 while they can (register k in xmm 1 + k %
// 11) and in the frame's slots otherwise; the variables are read from the
// caller's array, whose address stays in rbx. sqrt is sqrtsd, fabs and a
// sign are masks, a comparison is cmpsd, and every other function, pow
// included, is a call of the function the interpreter calls. A square is
// checked as cuadrado() checks it, and a square that fails the check calls
// pow out of line (nativo_cuadrado_x86.cpp). if() jumps as the
// interpreter does, and a caller's function gets its arguments in an array
// in the frame. The registers' state, the jumps and the pages are the part
// it shares with the generator of blocks (generador_x86.h).
//
// Memory: one private mapping per formula, read-write while the code is
// written and read-execute after, never both. The frame is at most a page,
// so that the stack never skips its guard page.
#include "ejecuta/genera_nativo.h"

#include "ejecuta/cuadrados.h"
#include "ejecuta/generador_x86.h"
#include "ejecuta/nativo_x86.h"
#include "forma/programa.h"
#include "termina.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace funcion_interno {

namespace {

// registros_maximos keeps the frame under a page.
constexpr int bytes_por_instruccion = 512; // room reserved per instruction, a bound on its code

// Whether the generator takes the program, and whether its code needs a
// frame: false for an operation it does not know, such as that of a
// malformed node, or for too many registers.
bool mide(const s_programa *p, bool &marco)
{
    if (p->registros > registros_maximos)
        return false;
    marco = p->registros > xmms;
    for (int i = 0; i < p->cuantas; i++) {
        const e_nativo n = fila(p->codigo[i].op).nativo;
        if (n == nativo_ninguno)
            return false;
        marco = marco || n == nativo_llama1 || n == nativo_llama2 || n == nativo_llamada ||
                n == nativo_si;
    }
    return true;
}

// The predicates of cmpsd that C's comparisons use.
constexpr uint8_t cmp_igual = 0, cmp_menor = 1, cmp_menor_igual = 2, cmp_distinto = 4;

} // namespace

using namespace Xbyak;
using namespace Xbyak::util;

bool s_generador::genera(uint8_t *codigo, size_t largo, double *constantes, const s_programa *p,
                         bool marco)
{
    empieza_en(codigo, largo, constantes, p);
    con_fma_ = con_avx2();
    n_frios_ = 0;
    pon_constantes();
    empieza(marco);
    for (int i = 0; i < p->cuantas; i++) {
        llega(i);
        instruccion(i);
    }
    llega(p->cuantas);
    if (desbordado_) // too deep a nesting of if()
        return false;
    if (!en_cola_) {
        lee_en(xmm0, p->resultado);
        sal();
        ret();
    }
    for (int i = 0; i < n_frios_; i++)
        cuadrado_frio(frios_[i]);
    return true;
}

void s_generador::pon_constantes()
{
    // The masks come first, 16-byte aligned for andpd and xorpd.
    signo_ = constante(-0.0);
    constante(0.0);
    abs_ = constante(std::bit_cast<double>(~(uint64_t{1} << 63)));
    constante(0.0);
    uno_ = constante(1.0);
    constante(0.0);
    k27_ = constante(0x1.0000002p27);
    dos_ = constante(2.0);
    minimo_ = constante(cuadrado_minimo);
    maximo_ = constante(cuadrado_maximo);
    factor_ = constante(cuadrado_factor);
}

void s_generador::empieza(bool marco)
{
    const bool llamadas = p_->llamadas > 0;
    argumentos_ = static_cast<uint32_t>(8 * p_->registros);
    marco_ = (argumentos_ + (llamadas ? 8 * aridad_maxima : 0) + 15) / 16 * 16;
    marco_propio_ = marco;
    variables_ = marco_propio_ ? rbx : rdi;
    en_cola_ = false;
    if (marco_propio_) {
        push(rbx);
        mov(rbx, rdi);
        sub(rsp, marco_);
    }
}

void s_generador::sal()
{
    if (marco_propio_) {
        add(rsp, marco_);
        pop(rbx);
    }
}

Operand &s_generador::donde(const s_operando &o, Address &a, Xmm &x)
{
    switch (o.clase) {
    case hoja_valor:
        a = en(constante(o.valor));
        return a;
    case hoja_variable:
        a = variable(o.indice);
        return a;
    case hoja_registro:
        break;
    }
    if (estado_[o.indice].en_xmm) {
        x = xmm_de(o.indice);
        return x;
    }
    a = hueco(o.indice);
    return a;
}

void s_generador::lee_en(const Xmm &r, const s_operando &o)
{
    Address a = ptr[rax];
    Xmm x = xmm0;
    const Operand &d = donde(o, a, x);
    if (d.isXMM()) {
        if (d.getIdx() != r.getIdx())
            movapd(r, x);
    } else {
        movsd(r, a);
    }
}

void s_generador::opera(f_instruccion op, const Xmm &r, const s_operando &o)
{
    Address a = ptr[rax];
    Xmm x = xmm0;
    (this->*op)(r, donde(o, a, x));
}

void s_generador::instruccion(int indice)
{
    const s_instruccion &i = p_->codigo[indice];
    switch (fila(i.op).nativo) {
    case nativo_suma:
        return binaria(i, &CodeGenerator::addsd, true);
    case nativo_resta:
        return binaria(i, &CodeGenerator::subsd, false);
    case nativo_producto:
        return binaria(i, &CodeGenerator::mulsd, true);
    case nativo_cociente:
        return cociente(i);
    case nativo_menor:
        return compara(i, cmp_menor, false);
    case nativo_menor_igual:
        return compara(i, cmp_menor_igual, false);
    case nativo_mayor: // q < p
        return compara(i, cmp_menor, true);
    case nativo_mayor_igual:
        return compara(i, cmp_menor_igual, true);
    case nativo_igual:
        return compara(i, cmp_igual, false);
    case nativo_distinto:
        return compara(i, cmp_distinto, false);
    case nativo_y:
    case nativo_o:
        return logica(i, fila(i.op).nativo == nativo_y);
    case nativo_raiz:
    case nativo_absoluto:
    case nativo_signo:
    case nativo_no:
        return unaria(i);
    case nativo_llama1:
    case nativo_llama2:
        return funcion(indice, i);
    case nativo_cuadrado:
        return cuadrado(i);
    case nativo_si:
        return si(indice, i);
    case nativo_rama:
        return rama(indice, i);
    case nativo_fin_si:
        return fin_si(i);
    case nativo_llamada:
        return llamada(i);
    case nativo_ninguno: // mide refuses the program
        termina();
    }
}

// Whether operand o is register k's value, in its xmm.
bool s_generador::en_su_xmm(const s_operando &o) const
{
    return o.clase == hoja_registro && estado_[o.indice].en_xmm;
}

// The xmm of register d, ready to take d's value once p is read into it:
// its former register, if still to be read, goes to its slot first. The
// dying operands must be marked dead before.
Xmm s_generador::destino_con(int d, const s_operando &p)
{
    const Xmm x = xmm_de(d);
    Address a = ptr[rax];
    Xmm y = xmm0;
    const Operand &fuente = donde(p, a, y); // where it is before x may change hands
    const int antes = ocupa_[x.getIdx() - 1];
    if (antes >= 0 && antes != d) {
        guarda(antes); // a store: x keeps its value
        estado_[antes].en_xmm = false;
    }
    ocupa_[x.getIdx() - 1] = d;
    estado_[d] = {true, false, true};
    if (!fuente.isXMM())
        movsd(x, a);
    else if (fuente.getIdx() != x.getIdx())
        movapd(x, y);
    return x;
}

// p op q into d, in d's xmm: in place where p is d and there already, else
// p is read into it first, unless q sits in that xmm. An operation that
// commutes takes a number that is no NaN as its second operand, where the
// swap changes no bit.
void s_generador::binaria(const s_instruccion &i, f_instruccion op, bool conmuta)
{
    s_operando p = primero(i), q = segundo(i);
    if (conmuta && p.clase == hoja_valor && !std::isnan(p.valor))
        std::swap(p, q);
    const Xmm x = xmm_de(i.destino);
    if (p.clase == hoja_registro && p.indice == i.destino && en_su_xmm(p)) {
        opera(op, x, q);
        mueren(i);
        estado_[i.destino] = {true, false, true};
        return;
    }
    if (!(en_su_xmm(q) && xmm_de(q.indice).getIdx() == x.getIdx())) {
        Address a = ptr[rax];
        Xmm y = xmm0;
        const Operand &fuente_q = donde(q, a, y);
        mueren(i);
        (this->*op)(destino_con(i.destino, p), fuente_q);
        return;
    }
    lee_en(xmm14, p);
    opera(op, xmm14, q);
    mueren(i);
    desde_xmm14(i.destino);
}

// A division by a power of two whose reciprocal is a double becomes a
// multiplication by that reciprocal: x/q and x*(1/q) are then the same real
// number, so they round alike, for every x, NaN and infinities included. A
// multiplication is several times quicker than a division.
void s_generador::cociente(const s_instruccion &i)
{
    int exponente = 0;
    const double m = std::frexp(i.valor, &exponente); // q = m * 2^exponente
    if (i.k2 == hoja_valor && std::fabs(m) == 0.5 && exponente >= -1021 && exponente <= 1023) {
        s_instruccion por = i;
        por.valor = 1.0 / i.valor;
        return binaria(por, &CodeGenerator::mulsd, false);
    }
    binaria(i, &CodeGenerator::divsd, false);
}

// C's comparisons: 1 or 0. invertida: q predicate p, as p > q is q < p.
void s_generador::compara(const s_instruccion &i, uint8_t predicado, bool invertida)
{
    lee_en(xmm14, invertida ? segundo(i) : primero(i));
    Address a = ptr[rax];
    Xmm x = xmm0;
    cmpsd(xmm14, donde(invertida ? primero(i) : segundo(i), a, x), predicado);
    andpd(xmm14, en(uno_));
    mueren(i);
    desde_xmm14(i.destino);
}

// "&&" and "||" whose second operand needs no code: 1 or 0.
void s_generador::logica(const s_instruccion &i, bool y)
{
    lee_en(xmm13, primero(i));
    lee_en(xmm14, segundo(i));
    xorpd(xmm0, xmm0);
    cmpneqsd(xmm13, xmm0);
    cmpneqsd(xmm14, xmm0);
    if (y)
        andpd(xmm14, xmm13);
    else
        orpd(xmm14, xmm13);
    andpd(xmm14, en(uno_));
    mueren(i);
    desde_xmm14(i.destino);
}

// sqrt, fabs, a sign or "!".
void s_generador::unaria(const s_instruccion &i)
{
    const e_nativo n = fila(i.op).nativo;
    if (n == nativo_raiz) {
        Address a = ptr[rax];
        Xmm x = xmm0;
        sqrtsd(xmm14, donde(segundo(i), a, x));
    } else {
        lee_en(xmm14, segundo(i));
    }
    if (n == nativo_absoluto) {
        andpd(xmm14, en(abs_));
    } else if (n == nativo_signo) {
        xorpd(xmm14, en(signo_));
    } else if (n == nativo_no) { // q == 0
        xorpd(xmm0, xmm0);
        cmpeqsd(xmm14, xmm0);
        andpd(xmm14, en(uno_));
    }
    mueren(i);
    desde_xmm14(i.destino);
}

// A C function of one or two arguments, in xmm0 and xmm1. As the program's
// last instruction, whose value is the formula's, a jump once the frame is
// undone: the function returns to the caller, with the same value.
void s_generador::funcion(int indice, const s_instruccion &i)
{
    const bool dos = fila(i.op).nativo == nativo_llama2;
    const void *f = dos ? direccion(fila(i.op).funcion2) : direccion(fila(i.op).funcion);
    const s_operando &r = p_->resultado;
    const bool en_cola = indice == p_->cuantas - 1 && r.clase == hoja_registro &&
                         r.indice == i.destino && pendientes() == 0;
    // The registers still to be read go to their slots before the
    // arguments take xmm0 and xmm1, which may hold one of them.
    mueren(i);
    if (!en_cola)
        antes_de_llamar();
    if (dos) {
        lee_en(xmm0, primero(i));
        lee_en(xmm1, segundo(i));
    } else {
        lee_en(xmm0, segundo(i));
    }
    if (en_cola) {
        sal();
        mov(rax, reinterpret_cast<uint64_t>(f));
        jmp(rax);
        en_cola_ = true;
        return;
    }
    llama(f);
    despues_de_llamar();
    movapd(escribe(i.destino), xmm0);
}

// si: every register still to be read goes to its slot, so that both
// branches start from the slots; then a jump to the second branch where
// the condition is zero (not NaN).
void s_generador::si(int indice, const s_instruccion &i)
{
    lee_en(xmm13, primero(i));
    mueren(i);
    antes_de_llamar();
    xorpd(xmm0, xmm0);
    ucomisd(xmm13, xmm0);
    // ZF set and PF clear: equal. Over the jump when unordered.
    jp(aqui());
    const size_t sobre = getSize();
    const size_t cero = salto([&] { je(aqui()); });
    apunta(sobre, getSize());
    espera(indice + i.salto, cero, -1);
}

// rama: the first branch's value in its register, then past fin_si.
void s_generador::rama(int indice, const s_instruccion &i)
{
    lee_en(xmm14, segundo(i));
    mueren(i);
    desde_xmm14(i.destino);
    const size_t fin = salto([&] { jmp(aqui(), T_NEAR); });
    espera(indice + i.salto, fin, i.destino);
}

void s_generador::fin_si(const s_instruccion &i)
{
    lee_en(xmm14, segundo(i));
    mueren(i);
    desde_xmm14(i.destino);
}

// The caller's function: its arguments, evaluated already, in an array in
// the frame, which it receives with its data, through llama_protegida.
void s_generador::llamada(const s_instruccion &i)
{
    const s_llamada &l = *i.llamada;
    for (int k = 0; k < l.aridad; k++) {
        lee_en(xmm14, l.argumentos[k]);
        movsd(qword[rsp + argumentos_ + 8 * k], xmm14);
    }
    for (int k = 0; k < l.aridad; k++)
        if ((l.muere >> k & 1) && l.argumentos[k].clase == hoja_registro)
            estado_[l.argumentos[k].indice].vivo = false;
    antes_de_llamar();
    mov(rdi, reinterpret_cast<uint64_t>(&l));
    lea(rsi, qword[rsp + argumentos_]);
    llama(direccion(llama_protegida));
    despues_de_llamar();
    movapd(escribe(i.destino), xmm0);
}

bool genera_disponible() { return true; }

void *genera_nativo(const s_programa *p)
{
    bool marco = false;
    if (!mide(p, marco))
        return nullptr;
    const size_t instrucciones = static_cast<size_t>(p->cuantas);
    // Masks and fixed ones, at most eight per instruction (the arguments of
    // a call), and the result.
    s_paginas paginas;
    if (!reserva_paginas(16 + 8 * instrucciones + 1, 256 + instrucciones * bytes_por_instruccion,
                         paginas))
        return nullptr;
    size_t usado = 0;
    try {
        // One generator for every thread, one formula at a time: generating
        // is rare, and a generator per call would take from the heap.
        static std::mutex cerrojo;
        const std::lock_guard<std::mutex> con(cerrojo);
        static s_generador g;
        if (!g.genera(paginas.codigo, paginas.largo_codigo, paginas.constantes, p, marco))
            throw Xbyak::Error(Xbyak::ERR_CODE_IS_TOO_BIG);
        usado = g.getSize();
    } catch (...) { // Xbyak::Error: no room after all; std::bad_alloc making it
        devuelve_paginas(paginas);
        return nullptr;
    }
    return publica_paginas(paginas, usado, 0, 1);
}

void libera_nativo(void *codigo) { libera_paginas(codigo); }

} // namespace funcion_interno
