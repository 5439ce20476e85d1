// Code for blocks of values (vector_x86.h): the loop over the block and the
// instructions computed on whole vectors. Each is the packed form of the
// scalar instruction the code of one value emits (addpd for addsd, sqrtpd
// for sqrtsd, cmppd for cmpsd, the same masks), with the operands in the
// same order, so each lane gets the bits of one value's code, NaNs
// included: where two NaNs meet, the first operand's. A square is checked
// as cuadrado() checks it, lane by lane in the vector, and only its lanes
// that fail call pow; min and max are minpd and maxpd where no operand is
// NaN and the C library's fmin and fmax give the same zeros, and call those
// for the lanes with a NaN.
#include "ejecuta/vector_x86.h"

#include "forma/cuadrado.h"
#include "termina.h"

#include <bit>
#include <cmath>
#include <utility>

namespace funcion_interno {

using namespace Xbyak;
using namespace Xbyak::util;

namespace {

// Whether f returns its second operand where both are zeros, as minpd and
// maxpd do: fmin(-0, 0) is 0 and fmin(0, -0) is -0. Elsewhere without NaN
// fmin and fmax have one answer.
bool segundo_en_empate(f_binaria f)
{
    volatile f_binaria g = f; // a call, whatever the compiler knows of f
    return !std::signbit(g(-0.0, 0.0)) && std::signbit(g(0.0, -0.0));
}

// The variable the program reads first, whose array stays in r15; -1: none.
int variable_fijada(const s_programa *p)
{
    for (int k = 0; k < p->cuantas; k++) {
        const s_instruccion &i = p->codigo[k];
        if (i.k1 == hoja_variable)
            return i.a;
        if (i.k2 == hoja_variable)
            return i.b;
        if (fila(i.op).calculo == calculo_llamada)
            for (int j = 0; j < i.llamada->aridad; j++)
                if (i.llamada->argumentos[j].clase == hoja_variable)
                    return i.llamada->argumentos[j].indice;
    }
    return p->resultado.clase == hoja_variable ? p->resultado.indice : -1;
}

} // namespace

bool s_generador_vector::genera(const s_paginas &pg, const s_programa *p, bool avx, int niveles)
{
    empieza_en(pg.codigo, pg.largo_codigo, pg.constantes, p);
    avx_ = avx;
    carriles_ = avx ? 4 : 2;
    ancho_ = 8 * carriles_;
    lleno_ = (1 << carriles_) - 1;
    salida_ = sala_entradas + aridad_maxima * ancho_;
    niveles_ = salida_ + ancho_;
    h_ = (niveles_ + 8 * niveles + 31) / 32 * 32;
    static const bool minimo = segundo_en_empate(fila(op_de("min")).funcion2);
    static const bool maximo = segundo_en_empate(fila(op_de("max")).funcion2);
    minimo_ = minimo;
    maximo_ = maximo;
    fijada_ = variable_fijada(p);
    n_frios_ = 0;
    n_abiertos_ = 0;
    nivel_ = 0;
    pon_constantes();
    prologo();
    const size_t arriba = getSize();
    for (int i = 0; i < p->cuantas; i++) {
        llega(i);
        instruccion(i);
    }
    llega(p->cuantas);
    if (desbordado_ || n_abiertos_ != 0)
        return false;
    epilogo(arriba);
    for (int k = 0; k < n_frios_; k++)
        emite_frio(frios_[k]);
    return true;
}

Xmm s_generador_vector::v(int indice) const { return avx_ ? Ymm(indice) : Xmm(indice); }

Address s_generador_vector::hueco(int k) const { return ptr[r14 + h_ + k * ancho_]; }

Address s_generador_vector::en(const double *c) const
{
    return ptr[rip + static_cast<const void *>(c)];
}

Address s_generador_vector::en_sala(int desplazamiento) const { return ptr[r14 + desplazamiento]; }

void s_generador_vector::al_hueco(int k) { almacena(hueco(k), r(k)); }

void s_generador_vector::pon_constantes()
{
    signo_ = constante(-0.0, carriles_);
    abs_ = constante(std::bit_cast<double>(~(uint64_t{1} << 63)), carriles_);
    uno_ = constante(1.0, carriles_);
    k27_ = constante(0x1.0000002p27, carriles_);
    dos_ = constante(2.0, carriles_);
    minimo_c_ = constante(cuadrado_minimo, carriles_);
    maximo_c_ = constante(cuadrado_maximo, carriles_);
    factor_ = constante(cuadrado_factor, carriles_);
}

// Saves the registers the caller keeps, and readies the loop: n values in
// whole vectors, then, for the n mod L left, one more vector that ends at
// the last value, whose lanes that the vector before it computed are idle.
// Fewer values than a vector holds come in arrays the caller padded to one
// vector: its first n lanes are busy.
void s_generador_vector::prologo()
{
    for (const Reg64 &g : {rbp, rbx, r12, r13, r14, r15})
        push(g);
    sub(rsp, 8); // the stack 16-byte aligned at every call
    mov(rbx, rdi);
    mov(rbp, rsi);
    mov(r14, rcx);
    if (fijada_ >= 0)
        mov(r15, ptr[rbx + 8 * fijada_]);
    xor_(eax, eax);
    mov(ptr[r14 + sala_cola], rax);
    cmp(rdx, carriles_);
    const size_t grande = salto([&] { jae(aqui()); });
    mov(ecx, edx);
    mov(r13d, 1);
    shl(r13d, cl);
    dec(r13d);
    mov(ptr[r14 + sala_fin], rax);
    const size_t listo = salto([&] { jmp(aqui(), T_NEAR); });
    apunta(grande, getSize());
    mov(rax, rdx);
    and_(rax, -carriles_);
    shl(rax, 3);
    mov(ptr[r14 + sala_fin], rax);
    mov(ecx, edx);
    and_(ecx, carriles_ - 1);
    const size_t entera = salto([&] { jz(aqui()); });
    neg(ecx);
    add(ecx, carriles_); // the idle lanes
    mov(eax, 1);
    shl(eax, cl);
    dec(eax);
    xor_(eax, lleno_);
    mov(dword[r14 + sala_mascara_cola], eax);
    lea(rax, ptr[rdx * 8 - ancho_]);
    mov(ptr[r14 + sala_cola], rax);
    apunta(entera, getSize());
    mov(r13d, lleno_);
    apunta(listo, getSize());
    xor_(r12d, r12d);
}

// The result into the results' array, its busy lanes only where some are
// idle; the next vector, the last one, or the return.
void s_generador_vector::epilogo(size_t arriba)
{
    carga(v(15), p_->resultado);
    cmp(r13d, lleno_);
    const size_t parcial = salto([&] { jne(aqui()); });
    almacena(ptr[rbp + r12], v(15));
    const size_t sigue = getSize();
    add(r12, ancho_);
    cmp(r12, ptr[r14 + sala_fin]);
    jb(getCode() + arriba);
    mov(rax, ptr[r14 + sala_cola]);
    test(rax, rax);
    const size_t sale = salto([&] { jz(aqui()); });
    mov(r12, rax);
    mov(r13d, dword[r14 + sala_mascara_cola]);
    xor_(eax, eax);
    mov(ptr[r14 + sala_cola], rax);
    mov(ptr[r14 + sala_fin], rax);
    jmp(getCode() + arriba, T_NEAR);
    apunta(sale, getSize());
    if (avx_)
        vzeroupper();
    add(rsp, 8);
    for (const Reg64 &g : {r15, r14, r13, r12, rbx, rbp})
        pop(g);
    ret();
    apunta(parcial, getSize());
    almacena(en_sala(salida_), v(15));
    for (int k = 0; k < carriles_; k++) {
        test(r13d, 1 << k);
        const size_t libre = salto([&] { jz(aqui()); });
        mov(rax, ptr[r14 + salida_ + 8 * k]);
        mov(ptr[rbp + r12 + 8 * k], rax);
        apunta(libre, getSize());
    }
    jmp(getCode() + sigue, T_NEAR);
}

void s_generador_vector::mueve(const Xmm &d, const Xmm &s)
{
    if (d.getIdx() == s.getIdx())
        return;
    if (avx_)
        vmovapd(d, s);
    else
        movapd(d, s);
}

void s_generador_vector::carga_de(const Xmm &d, const Address &a)
{
    if (avx_)
        vmovupd(d, a);
    else
        movupd(d, a);
}

void s_generador_vector::almacena(const Address &a, const Xmm &x)
{
    if (avx_)
        vmovupd(a, x);
    else
        movupd(a, x);
}

// d = p k q. Without AVX, q may be d's register only where p is too.
void s_generador_vector::opera(e_empaquetada k, const Xmm &d, const Xmm &p, const Operand &q)
{
    using f_avx = void (CodeGenerator::*)(const Xmm &, const Operand &, const Operand &);
    using f_sse = void (CodeGenerator::*)(const Xmm &, const Operand &);
    static constexpr std::pair<f_avx, f_sse> instrucciones[] = {
        {&CodeGenerator::vaddpd, &CodeGenerator::addpd},
        {&CodeGenerator::vsubpd, &CodeGenerator::subpd},
        {&CodeGenerator::vmulpd, &CodeGenerator::mulpd},
        {&CodeGenerator::vdivpd, &CodeGenerator::divpd},
        {&CodeGenerator::vandpd, &CodeGenerator::andpd},
        {&CodeGenerator::vandnpd, &CodeGenerator::andnpd},
        {&CodeGenerator::vorpd, &CodeGenerator::orpd},
        {&CodeGenerator::vxorpd, &CodeGenerator::xorpd},
        {&CodeGenerator::vminpd, &CodeGenerator::minpd},
        {&CodeGenerator::vmaxpd, &CodeGenerator::maxpd},
    };
    if (avx_) {
        (this->*instrucciones[k].first)(d, p, q);
        return;
    }
    mueve(d, p);
    (this->*instrucciones[k].second)(d, q);
}

// d = the mask of p pred q. Without AVX, pred is one of the first eight.
void s_generador_vector::compara(const Xmm &d, const Xmm &p, const Operand &q, uint8_t pred)
{
    if (avx_) {
        vcmppd(d, p, q, pred);
        return;
    }
    mueve(d, p);
    cmppd(d, q, pred);
}

void s_generador_vector::cero(const Xmm &x) { opera(e_xor_bits, x, x, x); }

// The sign bits of x's lanes into bits.
void s_generador_vector::mascara(const Reg32 &bits, const Xmm &x)
{
    if (avx_)
        vmovmskpd(bits, x);
    else
        movmskpd(bits, x);
}

// The block's values of variable j: r15's array, or the one base points to
// once loaded from the caller's array of arrays.
Address s_generador_vector::variable(int j, const Reg64 &base)
{
    if (j == fijada_)
        return ptr[r15 + r12];
    mov(base, ptr[rbx + 8 * j]);
    return ptr[base + r12];
}

// Where operand o is: a constant, the caller's array (not aligned), an xmm
// or a slot.
Operand &s_generador_vector::donde(const s_operando &o, Address &a, Xmm &x, const Reg64 &base)
{
    switch (o.clase) {
    case hoja_valor:
        a = en(constante(o.valor, carriles_));
        return a;
    case hoja_variable:
        a = variable(o.indice, base);
        return a;
    case hoja_registro:
        break;
    }
    if (estado_[o.indice].en_xmm) {
        x = r(o.indice);
        return x;
    }
    a = hueco(o.indice);
    return a;
}

// Operand o as the last operand of an instruction: without AVX, memory
// must be aligned, so a variable goes through auxiliar.
Operand &s_generador_vector::como_ultimo(const s_operando &o, Address &a, Xmm &x,
                                         const Xmm &auxiliar, const Reg64 &base)
{
    Operand &d = donde(o, a, x, base);
    if (avx_ || o.clase != hoja_variable)
        return d;
    carga_de(auxiliar, a);
    x = auxiliar;
    return x;
}

// Operand o in an xmm: its own, or auxiliar loaded with it.
Xmm s_generador_vector::en_registro(const s_operando &o, const Xmm &auxiliar, const Reg64 &base)
{
    Address a = ptr[rax];
    Xmm x = xmm0;
    const Operand &d = donde(o, a, x, base);
    if (d.isXMM() || d.isYMM())
        return x;
    carga_de(auxiliar, a);
    return auxiliar;
}

void s_generador_vector::carga(const Xmm &d, const s_operando &o)
{
    mueve(d, en_registro(o, d, rax));
}

void s_generador_vector::instruccion(int indice)
{
    const s_instruccion &i = p_->codigo[indice];
    const s_operacion &o = fila(i.op);
    if ((o.vector == vector_minimo && minimo_) || (o.vector == vector_maximo && maximo_))
        return minimo_maximo(i, o.vector == vector_minimo);
    switch (o.nativo) {
    case nativo_suma:
        return binaria(i, e_suma, primero(i), segundo(i));
    case nativo_resta:
        return binaria(i, e_resta, primero(i), segundo(i));
    case nativo_producto:
        return binaria(i, e_producto, primero(i), segundo(i));
    case nativo_cociente:
        return cociente(i);
    case nativo_menor:
        return comparacion(i, cmp_menor, false);
    case nativo_menor_igual:
        return comparacion(i, cmp_menor_igual, false);
    case nativo_mayor: // q < p
        return comparacion(i, cmp_menor, true);
    case nativo_mayor_igual:
        return comparacion(i, cmp_menor_igual, true);
    case nativo_igual:
        return comparacion(i, cmp_igual, false);
    case nativo_distinto:
        return comparacion(i, cmp_distinto, false);
    case nativo_y:
    case nativo_o:
        return logica(i, o.nativo == nativo_y);
    case nativo_raiz:
    case nativo_absoluto:
    case nativo_signo:
    case nativo_no:
        return unaria(i);
    case nativo_llama1:
    case nativo_llama2:
        return funcion(i);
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
    case nativo_ninguno: // mide_vector refuses the program
        termina();
    }
}

// p k q into the instruction's register. An operation that commutes takes
// a number that is no NaN as its second operand, where the swap changes no
// bit, as the code of one value does.
void s_generador_vector::binaria(const s_instruccion &i, e_empaquetada k, s_operando p,
                                 s_operando q)
{
    if ((k == e_suma || k == e_producto) && p.clase == hoja_valor && !std::isnan(p.valor))
        std::swap(p, q);
    const Xmm rp = en_registro(p, v(13), rax);
    Address a = ptr[rax];
    Xmm x = xmm0;
    const Operand &oq = como_ultimo(q, a, x, v(14), rdx);
    mueren(i);
    const Xmm d = v(escribe(i.destino).getIdx());
    if (!avx_ && oq.isXMM() && oq.getIdx() == d.getIdx() && rp.getIdx() != d.getIdx()) {
        opera(k, v(15), rp, oq);
        mueve(d, v(15));
        return;
    }
    opera(k, d, rp, oq);
}

// A division by a power of two whose reciprocal is a double is a
// multiplication by that reciprocal, as in the code of one value: the same
// real number, so the same rounding.
void s_generador_vector::cociente(const s_instruccion &i)
{
    int exponente = 0;
    const double m = std::frexp(i.valor, &exponente);
    if (i.k2 == hoja_valor && std::fabs(m) == 0.5 && exponente >= -1021 && exponente <= 1023)
        return binaria(i, e_producto, primero(i), {hoja_valor, 0, 1.0 / i.valor});
    binaria(i, e_cociente, primero(i), segundo(i));
}

// C's comparisons: 1 or 0. invertida: q pred p, as p > q is q < p.
void s_generador_vector::comparacion(const s_instruccion &i, uint8_t pred, bool invertida)
{
    const s_operando p = invertida ? segundo(i) : primero(i);
    const s_operando q = invertida ? primero(i) : segundo(i);
    const Xmm rp = en_registro(p, v(13), rax);
    Address a = ptr[rax];
    Xmm x = xmm0;
    compara(v(15), rp, como_ultimo(q, a, x, v(14), rdx), pred);
    opera(e_y_bits, v(15), v(15), en(uno_));
    mueren(i);
    mueve(v(escribe(i.destino).getIdx()), v(15));
}

// "&&" and "||" whose second operand needs no code: 1 or 0.
void s_generador_vector::logica(const s_instruccion &i, bool y)
{
    const Xmm rp = en_registro(primero(i), v(13), rax);
    const Xmm rq = en_registro(segundo(i), v(14), rdx);
    cero(v(0));
    compara(v(12), rp, v(0), cmp_distinto);
    compara(v(15), rq, v(0), cmp_distinto);
    opera(y ? e_y_bits : e_o_bits, v(15), v(15), v(12));
    opera(e_y_bits, v(15), v(15), en(uno_));
    mueren(i);
    mueve(v(escribe(i.destino).getIdx()), v(15));
}

// sqrt, fabs, a sign or "!".
void s_generador_vector::unaria(const s_instruccion &i)
{
    const e_nativo n = fila(i.op).nativo;
    if (n == nativo_raiz) {
        Address a = ptr[rax];
        Xmm x = xmm0;
        const Operand &q = como_ultimo(segundo(i), a, x, v(14), rdx);
        if (avx_)
            vsqrtpd(v(15), q);
        else
            sqrtpd(v(15), q);
    } else {
        carga(v(15), segundo(i));
    }
    if (n == nativo_absoluto) {
        opera(e_y_bits, v(15), v(15), en(abs_));
    } else if (n == nativo_signo) {
        opera(e_xor_bits, v(15), v(15), en(signo_));
    } else if (n == nativo_no) { // q == 0
        cero(v(0));
        compara(v(15), v(15), v(0), cmp_igual);
        opera(e_y_bits, v(15), v(15), en(uno_));
    }
    mueren(i);
    mueve(v(escribe(i.destino).getIdx()), v(15));
}

// The exact b*b - p into e: one fused multiply-add with AVX2, which comes
// with FMA here, else Dekker's product as error_de_cuadrado() computes it;
// both exact in the range the check accepts. Takes ymm12 and ymm14.
void s_generador_vector::error_de_cuadrado(const Xmm &b, const Xmm &p, const Xmm &e)
{
    if (avx_) {
        mueve(e, p);
        vfmsub231pd(e, b, b);
        return;
    }
    const Xmm c = v(12), t = v(14);
    carga_de(c, en(k27_));
    opera(e_producto, c, c, b); // c = 0x1.0000002p27 * b
    opera(e_resta, t, c, b);    // c - b
    opera(e_resta, c, c, t);    // alto = c - (c - b)
    opera(e_resta, t, b, c);    // bajo = b - alto
    opera(e_producto, e, c, c); // alto*alto
    opera(e_resta, e, e, p);    // - p
    opera(e_producto, c, c, en(dos_));
    opera(e_producto, c, c, t);
    opera(e_suma, e, e, c); // + 2*alto*bajo
    opera(e_producto, t, t, t);
    opera(e_suma, e, e, t); // + bajo*bajo
}

// pow(b, 2) as cuadrado() computes it, each lane: b*b where
// cuadrado_seguro() passes it, and pow out of line for the busy lanes where
// it does not.
void s_generador_vector::cuadrado(const s_instruccion &i)
{
    const Xmm b = v(13), p = v(15), e = v(0), t = v(12);
    carga(b, segundo(i));
    mueren(i);
    const Xmm d = v(escribe(i.destino).getIdx());
    opera(e_producto, p, b, b);
    error_de_cuadrado(b, p, e);
    // p + cuadrado_factor * e == p, p >= cuadrado_minimo, p < cuadrado_maximo:
    // false for NaN.
    opera(e_producto, e, e, en(factor_));
    opera(e_suma, e, e, p);
    compara(e, e, p, cmp_igual);
    if (avx_) {
        compara(t, p, en(minimo_c_), cmp_mayor_igual);
    } else {
        carga_de(t, en(minimo_c_));
        compara(t, t, p, cmp_menor_igual);
    }
    opera(e_y_bits, e, e, t);
    compara(t, p, en(maximo_c_), cmp_menor);
    opera(e_y_bits, e, e, t);
    mascara(eax, e);
    not_(eax);
    and_(eax, r13d);
    s_frio frio = nuevo_frio(i.destino, direccion(fila(op_potencia).funcion2), constante(i.valor));
    frio.salto = salto([&] { jnz(aqui()); });
    mueve(d, p);
    cierra_frio(frio);
}

// fmin or fmax: minpd or maxpd, which give their values wherever no operand
// is NaN (segundo_en_empate checked the zeros), and the C function out of
// line for the busy lanes with a NaN.
void s_generador_vector::minimo_maximo(const s_instruccion &i, bool minimo)
{
    carga(v(13), primero(i));
    carga(v(14), segundo(i));
    mueren(i);
    const Xmm d = v(escribe(i.destino).getIdx());
    opera(minimo ? e_minimo : e_maximo, v(15), v(13), v(14));
    compara(v(0), v(13), v(14), cmp_desordenado);
    mascara(eax, v(0));
    and_(eax, r13d);
    s_frio frio = nuevo_frio(i.destino, direccion(fila(i.op).funcion2), nullptr);
    frio.salto = salto([&] { jnz(aqui()); });
    mueve(d, v(15));
    cierra_frio(frio);
}

} // namespace funcion_interno
