// Code of one value (nativo_x86.h): a square, pow(b, 2), as cuadrado()
// (forma/cuadrado.h) computes it. b*b is checked inline, with cuadrado()'s
// named constants, and a square that fails the check calls pow out of line,
// after the rest of the code, keeping the registers that sit in xmms in
// their slots.
#include "ejecuta/nativo_x86.h"

namespace funcion_interno {

using namespace Xbyak;
using namespace Xbyak::util;

// The exact b*b - p into error: one fused multiply-add where the processor
// has it, as the interpreter's block of squares does, else Dekker's product
// as error_de_cuadrado() computes it. Both are exact in the range the check
// accepts, so both give the same error there.
void s_generador::error_de_cuadrado(const Xmm &b, const Xmm &p, const Xmm &error)
{
    if (con_fma_) {
        movapd(error, p);
        vfmsub231sd(error, b, b);
        return;
    }
    const Xmm c = xmm13, t = xmm14;
    movsd(c, en(k27_));
    mulsd(c, b); // c = 0x1.0000002p27 * b
    movapd(t, c);
    subsd(t, b);
    subsd(c, t); // alto = c - (c - b)
    movapd(t, b);
    subsd(t, c); // bajo = b - alto
    movapd(error, c);
    mulsd(error, c);
    subsd(error, p); // alto*alto - p
    mulsd(c, en(dos_));
    mulsd(c, t);
    addsd(error, c); // + 2*alto*bajo
    mulsd(t, t);
    addsd(error, t); // + bajo*bajo
}

// pow(b, dos) as cuadrado() computes it: b*b where cuadrado_seguro()
// passes it, else a call of pow out of line.
void s_generador::cuadrado(const s_instruccion &i)
{
    mueren(i);
    const Xmm r = destino_con(i.destino, segundo(i)), p = xmm12, error = xmm0;
    movapd(p, r);
    mulsd(p, r); // p = b*b
    error_de_cuadrado(r, p, error);
    s_cuadrado_frio frio{};
    int n_saltos = 0;
    // p >= cuadrado_minimo, false for NaN; p < cuadrado_maximo.
    ucomisd(p, en(minimo_));
    frio.saltos[n_saltos++] = salto([&] { jb(aqui()); });
    ucomisd(p, en(maximo_));
    frio.saltos[n_saltos++] = salto([&] { jae(aqui()); });
    // p + cuadrado_factor * e == p
    mulsd(error, en(factor_));
    addsd(error, p);
    ucomisd(error, p);
    frio.saltos[n_saltos++] = salto([&] { jne(aqui()); });
    frio.saltos[n_saltos++] = salto([&] { jp(aqui()); });
    movapd(r, p);
    frio.registro = i.destino;
    frio.quien.fill(-1);
    for (int x = 0; x < xmms; x++)
        if (ocupa_[x] >= 0 && ocupa_[x] != i.destino && estado_[ocupa_[x]].vivo)
            frio.quien[x] = ocupa_[x];
    frio.dos = constante(i.valor);
    frio.vuelta = getSize();
    if (n_frios_ < frios_al_final) {
        frios_[n_frios_++] = frio;
        return;
    }
    // Past those, the call stands here, jumped over.
    const size_t sobre = salto([&] { jmp(aqui(), T_NEAR); });
    cuadrado_frio(frio);
    apunta(sobre, getSize());
}

// The out-of-line call of pow for a square: the registers that sit in xmms
// are kept in their slots across it.
void s_generador::cuadrado_frio(const s_cuadrado_frio &frio)
{
    for (size_t desde : frio.saltos)
        apunta(desde, getSize());
    // Without a frame, one of its own: rdi and the xmms, with the stack
    // 16-byte aligned at the call.
    const uint32_t propio = 8 * xmms + 8;
    if (!marco_propio_) {
        push(rdi);
        sub(rsp, propio);
    }
    const auto donde_va = [&](int x) {
        return marco_propio_ ? hueco(frio.quien[x]) : qword[rsp + 8 * x];
    };
    for (int x = 0; x < xmms; x++)
        if (frio.quien[x] >= 0)
            movsd(donde_va(x), Xmm(1 + x));
    const Xmm r = xmm_de(frio.registro);
    movapd(xmm0, r);
    movsd(xmm1, en(frio.dos));
    llama(direccion(fila(op_potencia).funcion2));
    movapd(r, xmm0);
    for (int x = 0; x < xmms; x++)
        if (frio.quien[x] >= 0)
            movsd(Xmm(1 + x), donde_va(x));
    if (!marco_propio_) {
        add(rsp, propio);
        pop(rdi);
    }
    jmp(static_cast<const void *>(getCode() + frio.vuelta), T_NEAR);
}

} // namespace funcion_interno
