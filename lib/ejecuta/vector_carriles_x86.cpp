// Code for blocks of values (vector_x86.h): what runs one value at a time,
// and what decides which values run. The C library's functions and the
// caller's functions are called for each busy lane in turn, lane 0 first,
// from operands stored in the room; so is the C function out of line for
// the lanes where a vector instruction would give other bits. if() is a
// select where both branches are short and call nothing: both run on every
// lane and each lane takes its branch's value. Otherwise each branch runs
// with the lanes that take it as the busy ones, and not at all where none
// does, so that every call happens for exactly the values whose evaluation,
// one at a time, makes it; nested ifs keep the masks on a stack in the room.
// And the entry point: the program measured, the pages, the generator.
#include "ejecuta/genera_nativo.h"

#include "ejecuta/cuadrados.h"
#include "ejecuta/vector_x86.h"

#include <algorithm>
#include <mutex>

namespace funcion_interno {

using namespace Xbyak;
using namespace Xbyak::util;

// cuerpo(k) for each lane k whose bit is set in bits, in order. Calls keep
// no vector register, and run without the upper halves' state: the C
// library's SSE code would otherwise take several times as long.
template <class F> void s_generador_vector::por_carriles(const Operand &bits, F &&cuerpo)
{
    if (avx_)
        vzeroupper();
    for (int k = 0; k < carriles_; k++) {
        test(bits, 1 << k);
        const size_t libre = salto([&] { jz(aqui()); });
        cuerpo(k);
        apunta(libre, getSize());
    }
}

// cuerpo(k) for each busy lane k: where all are, as they mostly are, without
// a test per lane.
template <class F> void s_generador_vector::por_ocupados(F &&cuerpo)
{
    cmp(r13d, lleno_);
    const size_t algunos = salto([&] { jne(aqui()); });
    if (avx_)
        vzeroupper();
    for (int k = 0; k < carriles_; k++)
        cuerpo(k);
    const size_t hecho = salto([&] { jmp(aqui(), T_NEAR); });
    apunta(algunos, getSize());
    por_carriles(r13d, cuerpo);
    apunta(hecho, getSize());
}

// movsd, encoded as AVX in AVX code, so that no call goes between the two
// kinds of encoding.
void s_generador_vector::movsd_(const Operand &d, const Operand &s)
{
    if (d.isMEM()) {
        if (avx_)
            vmovsd(static_cast<const Address &>(d), static_cast<const Xmm &>(s));
        else
            movsd(static_cast<const Address &>(d), static_cast<const Xmm &>(s));
    } else if (avx_) {
        vmovsd(static_cast<const Xmm &>(d), static_cast<const Address &>(s));
    } else {
        movsd(static_cast<const Xmm &>(d), static_cast<const Address &>(s));
    }
}

// The vector of the results the calls left lane by lane in the room, read
// lane by lane too: a load of the whole vector right after stores of its
// parts would wait for them to reach the cache.
void s_generador_vector::de_carriles(const Xmm &d)
{
    const Xmm bajo(d.getIdx());
    if (!avx_) {
        movsd(bajo, en_sala(salida_));
        movhpd(bajo, en_sala(salida_ + 8));
        return;
    }
    vmovsd(bajo, en_sala(salida_));
    vmovhpd(bajo, bajo, en_sala(salida_ + 8));
    vmovsd(xmm0, en_sala(salida_ + 16));
    vmovhpd(xmm0, xmm0, en_sala(salida_ + 24));
    vinsertf128(Ymm(d.getIdx()), Ymm(d.getIdx()), xmm0, 1);
}

// Operand o's vector into the room's k-th vector of operands.
void s_generador_vector::a_entrada(int k, const s_operando &o)
{
    almacena(en_sala(sala_entradas + k * ancho_), en_registro(o, v(13), rax));
}

// A C function of one or two arguments, lane by lane.
void s_generador_vector::funcion(const s_instruccion &i)
{
    const bool dos = fila(i.op).aridad == 2;
    const void *f = dos ? direccion(fila(i.op).funcion2) : direccion(fila(i.op).funcion);
    a_entrada(0, dos ? primero(i) : segundo(i));
    if (dos)
        a_entrada(1, segundo(i));
    mueren(i);
    antes_de_llamar();
    por_ocupados([&](int k) {
        movsd_(xmm0, en_sala(sala_entradas + 8 * k));
        if (dos)
            movsd_(xmm1, en_sala(sala_entradas + ancho_ + 8 * k));
        llama(f);
        movsd_(en_sala(salida_ + 8 * k), xmm0);
    });
    despues_de_llamar();
    de_carriles(v(escribe(i.destino).getIdx()));
}

// The caller's function, lane by lane: each lane's arguments in an array
// in the room, which it receives with its data, through llama_protegida as
// in the code of one value.
void s_generador_vector::llamada(const s_instruccion &i)
{
    const s_llamada &l = *i.llamada;
    for (int k = 0; k < l.aridad; k++)
        a_entrada(k, l.argumentos[k]);
    for (int k = 0; k < l.aridad; k++)
        if ((l.muere >> k & 1) && l.argumentos[k].clase == hoja_registro)
            estado_[l.argumentos[k].indice].vivo = false;
    antes_de_llamar();
    por_ocupados([&](int c) {
        for (int k = 0; k < l.aridad; k++) {
            mov(rax, ptr[r14 + sala_entradas + k * ancho_ + 8 * c]);
            mov(ptr[r14 + sala_argumentos + 8 * k], rax);
        }
        mov(rdi, reinterpret_cast<uint64_t>(&l));
        lea(rsi, ptr[r14 + sala_argumentos]);
        llama(direccion(llama_protegida));
        movsd_(en_sala(salida_ + 8 * c), xmm0);
    });
    despues_de_llamar();
    de_carriles(v(escribe(i.destino).getIdx()));
}

// Out-of-line code for the register registro: the registers in xmms still
// to be read, which the calls would not keep.
s_frio s_generador_vector::nuevo_frio(int registro, const void *f, const double *segundo) const
{
    s_frio frio{};
    frio.registro = registro;
    frio.funcion = f;
    frio.segundo = segundo;
    frio.quien.fill(-1);
    for (int x = 0; x < xmms; x++)
        if (ocupa_[x] >= 0 && ocupa_[x] != registro && estado_[ocupa_[x]].vivo)
            frio.quien[x] = ocupa_[x];
    return frio;
}

// Returns here; kept for the end, or, past those, here, jumped over.
void s_generador_vector::cierra_frio(s_frio &frio)
{
    frio.vuelta = getSize();
    if (n_frios_ < frios_maximos) {
        frios_[n_frios_++] = frio;
        return;
    }
    const size_t sobre = salto([&] { jmp(aqui(), T_NEAR); });
    emite_frio(frio);
    apunta(sobre, getSize());
}

void s_generador_vector::emite_frio(const s_frio &frio)
{
    apunta(frio.salto, getSize());
    mov(dword[r14 + sala_fallos], eax);
    almacena(en_sala(sala_entradas), v(13));
    if (frio.segundo == nullptr)
        almacena(en_sala(sala_entradas + ancho_), v(14));
    almacena(en_sala(salida_), v(15));
    for (int x = 0; x < xmms; x++)
        if (frio.quien[x] >= 0)
            almacena(hueco(frio.quien[x]), v(1 + x));
    por_carriles(dword[r14 + sala_fallos], [&](int k) {
        movsd_(xmm0, en_sala(sala_entradas + 8 * k));
        movsd_(xmm1, frio.segundo != nullptr ? en(frio.segundo)
                                             : en_sala(sala_entradas + ancho_ + 8 * k));
        llama(frio.funcion);
        movsd_(en_sala(salida_ + 8 * k), xmm0);
    });
    de_carriles(r(frio.registro));
    for (int x = 0; x < xmms; x++)
        if (frio.quien[x] >= 0)
            carga_de(v(1 + x), hueco(frio.quien[x]));
    jmp(getCode() + frio.vuelta, T_NEAR);
}

// Whether the if() whose si is at indice runs as a select: both branches
// together of at most instrucciones_baratas instructions, none of which
// calls anything but fmin or fmax for a NaN, which has no other effect.
bool s_generador_vector::barata(int indice) const
{
    const int fin = indice + p_->codigo[indice].fin;
    if (fin - indice - 1 > instrucciones_baratas)
        return false;
    for (int j = indice + 1; j < fin; j++) {
        const s_operacion &o = fila(p_->codigo[j].op);
        const bool en_vector =
            (o.vector == vector_minimo && minimo_) || (o.vector == vector_maximo && maximo_);
        if (o.nativo == nativo_llamada || o.nativo == nativo_cuadrado ||
            ((o.nativo == nativo_llama1 || o.nativo == nativo_llama2) && !en_vector))
            return false;
    }
    return true;
}

// d = a where m is set, else b, lane by lane. Takes ymm12 without AVX.
void s_generador_vector::elige(const Xmm &d, const Xmm &m, const Xmm &a, const Xmm &b)
{
    if (avx_) {
        vblendvpd(d, b, a, m);
        return;
    }
    mueve(v(12), m);
    andnpd(v(12), b); // ~m & b
    andpd(m, a);
    orpd(m, v(12));
    mueve(d, m);
}

// si: a select opens nothing. Otherwise the busy lanes go to the level's
// slot with the condition's, the registers still to be read to their slots
// so that both branches start from them, and the first branch runs for the
// busy lanes whose condition is not 0 (NaN included), skipped where none is.
void s_generador_vector::si(int indice, const s_instruccion &i)
{
    if (n_abiertos_ == pendientes_maximos) {
        desbordado_ = true;
        return;
    }
    if (barata(indice)) {
        abiertos_[n_abiertos_++] = {true, 0};
        mueren(i);
        return;
    }
    const int nivel = nivel_++;
    abiertos_[n_abiertos_++] = {false, nivel};
    cero(v(0));
    compara(v(12), en_registro(primero(i), v(13), rax), v(0), cmp_distinto);
    mascara(eax, v(12));
    mueren(i);
    antes_de_llamar();
    mov(dword[r14 + niveles_ + 8 * nivel], r13d);
    mov(dword[r14 + niveles_ + 8 * nivel + 4], eax);
    and_(eax, r13d);
    const size_t ninguno = salto([&] { jz(aqui()); });
    mov(r13d, eax);
    // Where no lane takes the first branch, the second takes the busy ones
    // as they are.
    espera(indice + i.salto, ninguno, -1);
}

// rama: the first branch's value in its register. A select goes on into
// the second branch; otherwise the register goes to its slot too, and the
// second branch runs for the other busy lanes, or is jumped over with the
// level's busy lanes back where it has none.
void s_generador_vector::rama(int indice, const s_instruccion &i)
{
    if (n_abiertos_ == 0) {
        desbordado_ = true;
        return;
    }
    const s_si_abierto s = abiertos_[n_abiertos_ - 1];
    carga(v(15), segundo(i));
    mueren(i);
    mueve(v(escribe(i.destino).getIdx()), v(15));
    if (s.selecciona)
        return;
    guarda(i.destino);
    const Address ocupados = dword[r14 + niveles_ + 8 * s.nivel];
    mov(eax, dword[r14 + niveles_ + 8 * s.nivel + 4]);
    not_(eax);
    and_(eax, ocupados);
    const size_t segunda = salto([&] { jnz(aqui()); });
    mov(r13d, ocupados);
    const size_t fin = salto([&] { jmp(aqui(), T_NEAR); });
    espera(indice + i.salto, fin, i.destino);
    apunta(segunda, getSize());
    mov(r13d, eax);
}

// fin_si: each lane takes the first branch's value where its condition is
// not 0, the second's elsewhere; the busy lanes are the level's again.
void s_generador_vector::fin_si(const s_instruccion &i)
{
    if (n_abiertos_ == 0) {
        desbordado_ = true;
        return;
    }
    const s_si_abierto s = abiertos_[--n_abiertos_];
    const Xmm b = en_registro(segundo(i), v(13), rdx);
    const Xmm a = en_registro({hoja_registro, i.destino, 0.0}, v(14), rax);
    cero(v(0));
    compara(v(15), en_registro(primero(i), v(12), rax), v(0), cmp_distinto);
    mueren(i);
    elige(v(escribe(i.destino).getIdx()), v(15), a, b);
    if (!s.selecciona) {
        mov(r13d, dword[r14 + niveles_ + 8 * s.nivel]);
        nivel_--;
    }
}

namespace {

// What the code of p takes, besides its registers: constants, bytes, and
// levels of nested ifs.
struct s_medida {
    size_t constantes;
    size_t bytes;
    int niveles;
};

// A bound on the bytes of instruction i's code, out-of-line part included.
size_t bytes_de(const s_instruccion &i, int carriles)
{
    const s_operacion &o = fila(i.op);
    const bool llama = o.nativo == nativo_llama1 || o.nativo == nativo_llama2 ||
                       o.nativo == nativo_llamada || o.nativo == nativo_cuadrado ||
                       o.vector != vector_como_nativo;
    if (!llama)
        return 320;
    const size_t carril = 80 + (o.nativo == nativo_llamada ? 16 * i.llamada->aridad : 0);
    return 768 + 16 * aridad_maxima + 2 * carriles * carril; // with and without tests
}

// Whether the generator takes p: not for an operation it does not know,
// such as that of a malformed node, for too many registers, or for ifs
// nested too deep.
bool mide_vector(const s_programa *p, int carriles, s_medida &m)
{
    if (p->registros > registros_maximos)
        return false;
    m = {32, 2048, 0};
    int nivel = 0;
    for (int k = 0; k < p->cuantas; k++) {
        const s_instruccion &i = p->codigo[k];
        const e_nativo n = fila(i.op).nativo;
        if (n == nativo_ninguno)
            return false;
        m.constantes += 1 + aridad_maxima;
        m.bytes += bytes_de(i, carriles);
        if (n == nativo_si)
            m.niveles = std::max(m.niveles, ++nivel);
        else if (n == nativo_fin_si)
            nivel--;
    }
    m.constantes = (m.constantes + 1) * static_cast<size_t>(carriles);
    return m.niveles <= pendientes_maximos;
}

} // namespace

void *genera_vector(const s_programa *p, e_juego juego)
{
    const bool avx = juego == juego_mejor && con_avx2();
    const int carriles = avx ? 4 : 2;
    s_medida m{};
    if (!mide_vector(p, carriles, m))
        return nullptr;
    s_paginas paginas;
    if (!reserva_paginas(m.constantes, m.bytes, paginas))
        return nullptr;
    size_t usado = 0;
    uint32_t sala = 0;
    try {
        // One generator for every thread, as for the code of one value.
        static std::mutex cerrojo;
        const std::lock_guard<std::mutex> con(cerrojo);
        static s_generador_vector g;
        if (!g.genera(paginas, p, avx, m.niveles))
            throw Xbyak::Error(Xbyak::ERR_CODE_IS_TOO_BIG);
        usado = g.getSize();
        sala = g.sala();
    } catch (...) { // Xbyak::Error: no room after all; std::bad_alloc making it
        devuelve_paginas(paginas);
        return nullptr;
    }
    return publica_paginas(paginas, usado, sala, static_cast<uint32_t>(carriles));
}

void libera_vector(void *codigo) { libera_paginas(codigo); }

size_t sala_vector(const void *codigo) { return sala_de_paginas(codigo); }

size_t carriles_vector(const void *codigo) { return carriles_de_paginas(codigo); }

} // namespace funcion_interno
