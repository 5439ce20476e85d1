// The switch of a handle from the interpreter to generated code: counting,
// publishing, freeing, and the run-time off switch. The code itself comes
// from genera_nativo (nativo_x86.cpp), or from nowhere in a build without it.
#include "ejecuta/nativo.h"

#include "ejecuta/genera_nativo.h"

#include "forma/programa.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace funcion_interno {

// The values a formula of one or two nodes evaluates before it switches;
// longer ones switch sooner (umbral_de). Chosen from the measured cost of
// generating (README, Performance): so that a handle evaluated just past its
// threshold has not paid a tenth more than the interpreter would have.
std::atomic<long> umbral_nativo{1L << 14};

namespace {

bool lee_entorno()
{
    const char *valor = std::getenv("FUNCION_JIT");
    return valor == nullptr || std::strcmp(valor, "0") != 0;
}

} // namespace

bool nativo_activo()
{
    static const bool activo = genera_disponible() && lee_entorno();
    return activo;
}

namespace {

// Generating costs about 8 us and 0.1 us per node; interpreting, about 7 ns
// per node and value. So the threshold that keeps the generation under a
// tenth of what was spent interpreting falls with the number of nodes n:
// between 2 umbral/n and 4 umbral/n for a short formula (a shift by the
// bits of n, as a division would cost compiling a few percent), and never
// under umbral/64.
long umbral_de(const s_formula *f, long umbral)
{
    const auto n = static_cast<unsigned long>(f->programa->cuantas);
    const int bits = std::bit_width(n + 1) - 1;
    return std::max(1L, std::min(umbral, (2 * umbral >> bits) + umbral / 64));
}

} // namespace

void nativo_prepara(s_formula *f)
{
    f->nativo = nullptr;
    if (!nativo_activo()) {
        f->por_evaluar = -1;
        return;
    }
    f->por_evaluar = umbral_de(f, umbral_nativo.load(std::memory_order_relaxed)) - 1;
}

void nativo_cambia(s_formula *f)
{
    std::atomic_ref cuenta(f->por_evaluar);
    void *codigo = genera_nativo(f->programa);
    if (codigo == nullptr) {
        cuenta.store(-1, std::memory_order_relaxed);
        return;
    }
    void *nadie = nullptr;
    if (!std::atomic_ref(f->nativo).compare_exchange_strong(nadie, codigo,
                                                            std::memory_order_acq_rel))
        libera_nativo(codigo); // another thread published its code first
    // Interpreted evaluations still running count no further.
    cuenta.store(-1, std::memory_order_relaxed);
}

void nativo_libera(s_formula *f)
{
    if (f->nativo != nullptr)
        libera_nativo(f->nativo);
}

bool nativo_ahora(function_handle funcion)
{
    s_formula *f = formula_de(static_cast<const s_arbol *>(funcion));
    if (nativo_de(f) == nullptr && std::atomic_ref(f->por_evaluar).load() >= 0)
        nativo_cambia(f);
    return nativo_de(f) != nullptr;
}

} // namespace funcion_interno
