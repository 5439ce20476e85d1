// The part the x86-64 generators share (generador_x86.h): the registers'
// state, the jumps waiting for their target, and the pages the code lives in.
#include "ejecuta/generador_x86.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace funcion_interno {

void s_generador_x86::empieza_en(uint8_t *codigo, size_t largo, double *constantes,
                                 const s_programa *p)
{
    top_ = codigo;
    maxSize_ = largo;
    resetSize();
    p_ = p;
    constantes_ = constantes;
    n_constantes_ = 0;
    n_pendientes_ = 0;
    desbordado_ = false;
    reinicia_registros();
}

const double *s_generador_x86::constante(double v, int copias)
{
    n_constantes_ = (n_constantes_ + copias - 1) / copias * copias;
    double *c = &constantes_[n_constantes_];
    std::fill(c, c + copias, v);
    n_constantes_ += copias;
    return c;
}

void s_generador_x86::reinicia_registros()
{
    ocupa_.fill(-1);
    std::fill(estado_.begin(), estado_.begin() + p_->registros, s_registro{});
}

void s_generador_x86::guarda(int k)
{
    if (estado_[k].vivo && estado_[k].en_xmm && !estado_[k].guardado) {
        al_hueco(k);
        estado_[k].guardado = true;
    }
}

void s_generador_x86::mueren(const s_instruccion &i)
{
    if ((i.muere & 1) && i.k1 == hoja_registro)
        estado_[i.a].vivo = false;
    if ((i.muere & 2) && i.k2 == hoja_registro)
        estado_[i.b].vivo = false;
}

Xbyak::Xmm s_generador_x86::escribe(int k)
{
    const Xbyak::Xmm x = xmm_de(k);
    const int antes = ocupa_[x.getIdx() - 1];
    if (antes >= 0 && antes != k) {
        guarda(antes);
        estado_[antes].en_xmm = false;
    }
    ocupa_[x.getIdx() - 1] = k;
    estado_[k] = {true, false, true};
    return x;
}

void s_generador_x86::antes_de_llamar()
{
    for (int x = 0; x < xmms; x++)
        if (ocupa_[x] >= 0)
            guarda(ocupa_[x]);
}

void s_generador_x86::despues_de_llamar()
{
    for (int x = 0; x < xmms; x++)
        if (ocupa_[x] >= 0)
            estado_[ocupa_[x]].en_xmm = false;
    ocupa_.fill(-1);
}

void s_generador_x86::llama(const void *f)
{
    mov(rax, reinterpret_cast<uint64_t>(f));
    call(rax);
}

void s_generador_x86::apunta(size_t desde, size_t hasta)
{
    rewrite(desde - 4, static_cast<uint32_t>(hasta - desde), 4);
}

void s_generador_x86::llega(int i)
{
    int quedan = 0;
    for (int k = 0; k < n_pendientes_; k++) {
        const s_pendiente &s = pendientes_[k];
        if (s.destino != i) {
            pendientes_[quedan++] = s;
            continue;
        }
        apunta(s.desde, getSize());
        for (int x = 0; x < xmms; x++)
            if (ocupa_[x] >= 0 && ocupa_[x] != s.conserva) {
                estado_[ocupa_[x]].en_xmm = false;
                ocupa_[x] = -1;
            }
    }
    n_pendientes_ = quedan;
}

void s_generador_x86::espera(int destino, size_t desde, int conserva)
{
    if (n_pendientes_ == pendientes_maximos) {
        desbordado_ = true;
        return;
    }
    pendientes_[n_pendientes_++] = {destino, desde, conserva};
}

namespace {

size_t pagina() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

size_t redondea(size_t n, size_t a) { return (n + a - 1) / a * a; }

// The pages' first bytes: their length, and what the code's caller must
// know of it.
struct s_cabecera {
    size_t largo;
    uint32_t sala;     // bytes of room the code takes from its caller
    uint32_t carriles; // values per vector
};

constexpr size_t inicio_constantes = 32; // after the header, 32-byte aligned

const s_cabecera &cabecera_de(const void *codigo)
{
    uint64_t distancia;
    std::memcpy(&distancia, static_cast<const uint8_t *>(codigo) - 8, 8);
    return *reinterpret_cast<const s_cabecera *>(static_cast<const uint8_t *>(codigo) - distancia);
}

} // namespace

bool reserva_paginas(size_t n_constantes, size_t largo_codigo, s_paginas &p)
{
    const size_t inicio_codigo = redondea(inicio_constantes + 8 * n_constantes + 8, 32);
    p.largo = redondea(inicio_codigo + largo_codigo, pagina());
    void *m = mmap(nullptr, p.largo, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return false;
    p.base = static_cast<uint8_t *>(m);
    p.constantes = reinterpret_cast<double *>(p.base + inicio_constantes);
    p.codigo = p.base + inicio_codigo;
    p.largo_codigo = largo_codigo;
    return true;
}

void *publica_paginas(const s_paginas &p, size_t usado, uint32_t sala, uint32_t carriles)
{
    // Only the pages the code took stay mapped.
    const size_t largo_final = redondea(static_cast<size_t>(p.codigo - p.base) + usado, pagina());
    if (largo_final < p.largo)
        munmap(p.base + largo_final, p.largo - largo_final);
    *reinterpret_cast<s_cabecera *>(p.base) = {largo_final, sala, carriles};
    const uint64_t distancia = static_cast<uint64_t>(p.codigo - p.base);
    std::memcpy(p.codigo - 8, &distancia, 8);
    if (mprotect(p.base, largo_final, PROT_READ | PROT_EXEC) != 0) {
        munmap(p.base, largo_final);
        return nullptr;
    }
    return p.codigo;
}

void devuelve_paginas(const s_paginas &p) { munmap(p.base, p.largo); }

void libera_paginas(void *codigo)
{
    const s_cabecera &c = cabecera_de(codigo);
    munmap(const_cast<s_cabecera *>(&c), c.largo);
}

uint32_t sala_de_paginas(const void *codigo) { return cabecera_de(codigo).sala; }

uint32_t carriles_de_paginas(const void *codigo) { return cabecera_de(codigo).carriles; }

} // namespace funcion_interno
