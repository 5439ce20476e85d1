// The switch of a handle from the interpreter to generated code: counting,
// publishing, freeing, and the run-time off switch. The code itself comes
// from genera_nativo (nativo_x86.cpp), or from nowhere in a build without it.
#include "nativo.h"

#include "genera_nativo.h"

#include <cstdlib>
#include <cstring>

namespace funcion_interno {

// Chosen from the measured break-even (README, Performance): generating
// costs about as much as this many evaluations of a short formula by the
// interpreter, several times over, so that a handle evaluated just past the
// threshold has not paid much more than the interpreter would have.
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

void nativo_prepara(s_formula *f)
{
    f->nativo = nullptr;
    f->evaluados = nativo_activo() ? 0 : -1;
}

void nativo_cambia(s_formula *f)
{
    std::atomic_ref cuenta(f->evaluados);
    void *codigo = genera_nativo(f->evalua);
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
    if (nativo_de(f) == nullptr && std::atomic_ref(f->evaluados).load() >= 0)
        nativo_cambia(f);
    return nativo_de(f) != nullptr;
}

} // namespace funcion_interno
