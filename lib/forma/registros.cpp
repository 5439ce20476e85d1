// The registers of the evaluation form: each virtual register, one per
// value, is given the lowest register free when its value is made, and the
// register is free again after the last instruction that reads the value.
// The order is the program's, jumps aside: a value made before an if() and
// read after it stays in its register across both branches, which is what
// the block interpreter, running both branches of a pure if(), needs.
#include "forma/borrador.h"
#include "forma/del_hilo.h"
#include "termina.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace funcion_interno {

namespace {

// Calls f on every operand of the step that is a register.
template <class F> void lee_registros(const s_paso &p, const s_borrador &b, F f)
{
    if (p.p.clase == hoja_registro)
        f(p.p.indice);
    if (p.q.clase == hoja_registro)
        f(p.q.indice);
    if (fila(p.op).calculo == calculo_llamada)
        for (int k = 0; k < b.llamadas[p.llamada].aridad; k++)
            if (b.llamadas[p.llamada].argumentos[k].clase == hoja_registro)
                f(b.llamadas[p.llamada].argumentos[k].indice);
    // fin_si also reads the value that rama put in its register, where a
    // block runs both branches.
    if (fila(p.op).calculo == calculo_fin_si)
        f(p.destino);
}

// For each virtual register, the last step that reads it; the end of the
// program for the result.
void ultimas_lecturas(const s_borrador &b, std::vector<int> &ultima)
{
    ultima.assign(b.virtuales, -1);
    for (int i = 0; i < static_cast<int>(b.pasos.size()); i++)
        lee_registros(b.pasos[i], b, [&](int v) { ultima[v] = i; });
    if (b.resultado.clase == hoja_registro)
        ultima[b.resultado.indice] = static_cast<int>(b.pasos.size());
}

// The allocation, in the thread's work space (del_hilo.h).
struct s_asignacion {
    std::vector<int> real;                  // per virtual register, its register; -1: none yet
    std::vector<unsigned char> muere;       // per step, which operands are read for the last time
    std::vector<unsigned> muere_en_llamada; // per call, which arguments likewise
    int registros = 0;                      // how many there are
    std::vector<int> ultima;                // per virtual register, its last reading
    std::vector<int> libres;                // a heap of the registers free, the lowest on top
};

// The registers, in one pass over the steps.
const s_asignacion &asigna(const s_borrador &b)
{
    s_asignacion &s = del_hilo<s_asignacion>();
    for (auto *v : {&s.ultima, &s.real})
        vacia(*v);
    vacia(s.muere);
    vacia(s.muere_en_llamada);
    ultimas_lecturas(b, s.ultima);
    const std::vector<int> &ultima = s.ultima;
    s.real.assign(b.virtuales, -1);
    s.muere.assign(b.pasos.size(), 0);
    s.muere_en_llamada.assign(b.llamadas.size(), 0);
    s.registros = 0;
    vacia(s.libres);
    const auto mayor = [](int p, int q) { return p > q; };
    const auto libera = [&](int r) {
        s.libres.push_back(r);
        std::push_heap(s.libres.begin(), s.libres.end(), mayor);
    };
    for (int i = 0; i < static_cast<int>(b.pasos.size()); i++) {
        const s_paso &p = b.pasos[i];
        if (p.p.clase == hoja_registro && ultima[p.p.indice] == i)
            s.muere[i] |= 1;
        if (p.q.clase == hoja_registro && ultima[p.q.indice] == i)
            s.muere[i] |= 2;
        if (fila(p.op).calculo == calculo_llamada) {
            const s_llamada &l = b.llamadas[p.llamada];
            for (int k = 0; k < l.aridad; k++)
                if (l.argumentos[k].clase == hoja_registro && ultima[l.argumentos[k].indice] == i)
                    s.muere_en_llamada[p.llamada] |= 1u << k;
        }
        // Read first, so that the value made may take an operand's register.
        std::array<int, aridad_maxima + 3> leidos;
        int n = 0;
        lee_registros(p, b, [&](int v) {
            if (ultima[v] == i && s.real[v] >= 0 &&
                std::find(leidos.begin(), leidos.begin() + n, v) == leidos.begin() + n)
                leidos[n++] = v;
        });
        for (int k = 0; k < n; k++)
            libera(s.real[leidos[k]]);
        if (p.destino >= 0 && s.real[p.destino] < 0) {
            if (s.libres.empty())
                libera(s.registros++);
            std::pop_heap(s.libres.begin(), s.libres.end(), mayor);
            s.real[p.destino] = s.libres.back();
            s.libres.pop_back();
            if (ultima[p.destino] < 0) // made and never read: free at once
                libera(s.real[p.destino]);
        }
    }
    return s;
}

s_operando real(s_operando o, const s_asignacion &s)
{
    if (o.clase == hoja_registro)
        o.indice = s.real[o.indice];
    return o;
}

s_instruccion instruccion_de(const s_paso &p, int i, const s_asignacion &s)
{
    const s_operando a = real(p.p, s), q = real(p.q, s);
    s_instruccion n{};
    n.op = p.op;
    n.k1 = a.clase;
    n.k2 = q.clase;
    n.valor = q.clase == hoja_valor ? q.valor : a.valor;
    n.a = a.indice;
    n.b = q.indice;
    n.destino = p.destino >= 0 ? s.real[p.destino] : 0;
    n.salto = p.salto - i;
    n.fin = p.fin - i;
    n.llama = p.llama;
    n.muere = s.muere[i];
    n.calcula = rutina_calculo(n.op, n.k1, n.k2);
    n.bloque = rutina_bloque(n.op, n.k1, n.k2);
    return n;
}

} // namespace

s_programa *programa_de(s_borrador &b)
{
    const s_asignacion &s = asigna(b);
    const size_t cuantas = b.pasos.size(), llamadas = b.llamadas.size();
    static_assert(sizeof(s_programa) % alignof(s_instruccion) == 0 &&
                  sizeof(s_instruccion) % alignof(s_llamada) == 0);
    void *bloque = std::malloc(sizeof(s_programa) + cuantas * sizeof(s_instruccion) +
                               llamadas * sizeof(s_llamada));
    if (bloque == nullptr)
        throw std::bad_alloc();
    s_programa *p = static_cast<s_programa *>(bloque);
    p->cuantas = static_cast<int>(cuantas);
    p->registros = s.registros;
    p->llamadas = static_cast<int>(llamadas);
    p->saltos = std::any_of(b.pasos.begin(), b.pasos.end(), [](const s_paso &paso) {
        return fila(paso.op).calculo == calculo_si || fila(paso.op).calculo == calculo_rama;
    });
    p->resultado = real(b.resultado, s);
    p->leidas = 0;
    const auto lee = [&](const s_operando &o) {
        if (o.clase == hoja_variable)
            p->leidas = std::max(p->leidas, o.indice + 1);
    };
    lee(b.resultado);
    for (const s_paso &paso : b.pasos) {
        lee(paso.p);
        lee(paso.q);
    }
    for (const s_llamada &l : b.llamadas)
        for (int k = 0; k < l.aridad; k++)
            lee(l.argumentos[k]);
    p->codigo = reinterpret_cast<s_instruccion *>(p + 1);
    p->tabla = reinterpret_cast<s_llamada *>(p->codigo + cuantas);
    for (size_t k = 0; k < llamadas; k++) {
        p->tabla[k] = b.llamadas[k];
        p->tabla[k].muere = s.muere_en_llamada[k];
        for (int j = 0; j < p->tabla[k].aridad; j++)
            p->tabla[k].argumentos[j] = real(p->tabla[k].argumentos[j], s);
    }
    for (size_t i = 0; i < cuantas; i++) {
        p->codigo[i] = instruccion_de(b.pasos[i], static_cast<int>(i), s);
        if (fila(b.pasos[i].op).calculo == calculo_llamada)
            p->codigo[i].llamada = &p->tabla[b.pasos[i].llamada];
    }
    return p;
}

} // namespace funcion_interno
