// x86-64 code for an evaluation form, assembled with xbyak. The nodes are
// walked in the interpreter's order; each leaves its value on a stack of
// entries that live in xmm1..xmm11 while they can and in the frame's slots
// otherwise. The variables are read from the caller's array, whose address
// stays in rbx. Every operation is the SSE2 scalar instruction the
// interpreter's routines compile to, with the operands in the same order:
// no fused multiply-add, no reassociation. sqrt is sqrtsd, fabs and a sign
// are masks, a comparison is cmpsd, and every other function, pow included,
// is a call of the function the interpreter calls. A square is checked as
// cuadrado() checks it, with its named constants, and a square that fails
// the check calls pow out of line. "&&", "||" and if() jump over what the
// interpreter does not evaluate, and a caller's function gets its
// arguments in an array in the frame.
//
// Memory: one private mapping per formula, read-write while the code is
// written and read-execute after, never both. The frame is at most a page,
// so that the stack never skips its guard page.
#include "ejecuta/genera_nativo.h"

#include "ejecuta/cuadrados.h"
#include "forma/nodo.h"
#include "termina.h"

#include <xbyak/xbyak.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace funcion_interno {

namespace {

constexpr int registros = 11;       // entries in xmm1..xmm11
constexpr int hondo_maximo = 480;   // entries; the frame stays under a page
constexpr int bytes_por_nodo = 512; // room reserved per node, a bound on its code
constexpr int saltos_por_cuadrado = 4;
constexpr int frios_al_final = 32; // out-of-line calls of pow kept for the end

// Where an operand comes from.
enum e_fuente { fuente_numero, fuente_variable, fuente_pila };

struct s_fuente {
    e_fuente clase;
    const double *numero; // fuente_numero: its place in the code's constants
    int indice;           // fuente_variable: the variable; fuente_pila: the entry
};

struct s_entrada {
    bool en_registro; // its register holds it
    bool guardada;    // its slot holds it
};

// A square whose check failed: the jumps to patch, the entries to keep in
// their slots across the call of pow, and where to return.
struct s_cuadrado_frio {
    std::array<size_t, saltos_por_cuadrado> saltos;
    int entrada;                      // the base's entry, which receives the result
    std::array<int, registros> quien; // per register, the entry it holds; -1: none
    const double *dos;
    size_t vuelta;
};

// Decoded node: its operation, what the generator makes of it, and the
// kinds of its operands.
struct s_forma {
    e_operacion op;
    e_nativo nativo;
    e_hoja k1, k2;
};

s_forma forma_de_nodo(const s_nodo *n)
{
    const e_operacion op = operacion_de_forma(n->forma);
    return {op, fila(op).nativo, primera_de_forma(n->forma), segunda_de_forma(n->forma)};
}

template <class F> const void *direccion(F f) { return reinterpret_cast<const void *>(f); }

bool tiene(e_hoja k) { return tiene_nodo(k); }

// What the generator takes, and the size of the form: an upper bound on the
// deepest stack of entries its walk builds, and its count of nodes. False
// for an operation it does not know, such as that of a malformed node.
struct s_medida {
    int nodos = 0;
    bool marco = false; // whether the code calls or jumps, and so needs a frame
};

bool mide(const s_nodo *n, s_medida &m, int &hondo);

// Nodes evaluated one after another, each leaving its value on the stack.
bool mide_en_fila(const s_nodo *const *nodos, int cuantos, s_medida &m, int &hondo)
{
    hondo = 1;
    for (int k = 0; k < cuantos; k++) {
        int h = 0;
        if (!mide(nodos[k], m, h))
            return false;
        hondo = std::max(hondo, k + h);
    }
    return true;
}

bool mide(const s_nodo *n, s_medida &m, int &hondo)
{
    const s_forma f = forma_de_nodo(n);
    m.nodos++;
    m.marco = m.marco || f.nativo == nativo_si || f.nativo == nativo_llamada ||
              f.nativo == nativo_llama1 || f.nativo == nativo_llama2 ||
              (es_perezosa(f.op) && tiene(f.k2));
    if (f.nativo == nativo_ninguno)
        return false;
    if (f.nativo == nativo_si) {
        const s_nodo *const *nodos = n->llamada->argumentos;
        int h[3] = {};
        for (int k = 0; k < 3; k++)
            if (!mide(nodos[k], m, h[k]))
                return false;
        hondo = std::max({h[0], h[1], h[2]});
        return true;
    }
    if (f.nativo == nativo_llamada)
        return mide_en_fila(n->llamada->argumentos, n->llamada->aridad, m, hondo);
    if (tiene(f.k1) && tiene(f.k2)) {
        // The one evaluated first keeps its value while the other is evaluated.
        const bool segundo_antes = fila(f.op).segundo_primero;
        const s_nodo *a = segundo_antes ? ultima_hoja(n) : n->hoja1;
        const s_nodo *b = segundo_antes ? n->hoja1 : ultima_hoja(n);
        int ha = 0, hb = 0;
        if (!mide(a, m, ha) || !mide(b, m, hb))
            return false;
        hondo = std::max(ha, hb + 1);
        return true;
    }
    if (tiene(f.k1) || tiene(f.k2))
        return mide(ultima_hoja(n), m, hondo);
    hondo = 1;
    return true;
}

using namespace Xbyak;
using namespace Xbyak::util;

class s_generador : public CodeGenerator {
  public:
    // Made once per process, with no buffer of its own: each formula's code
    // goes where genera says. Its label manager takes two list nodes from the
    // heap as it is made; nothing else here allocates.
    s_generador() : CodeGenerator(0, &nada_) {}

    // The code for the form with root raiz into the largo bytes at codigo,
    // its constants into constantes, with a frame for hondo entries.
    void genera(uint8_t *codigo, size_t largo, double *constantes, int hondo, bool marco,
                const s_nodo *raiz)
    {
        top_ = codigo;
        maxSize_ = largo;
        resetSize();
        constantes_ = constantes;
        n_constantes_ = 0;
        // rbx holds the variables' address; its push leaves the stack
        // 16-byte aligned, which the frame keeps at every call.
        marco_ = static_cast<uint32_t>((8 * hondo + 15) / 16 * 16);
        con_fma_ = con_avx2();
        alto_ = 0;
        n_frios_ = 0;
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
        // Code that calls nothing and keeps every entry in a register needs
        // no frame: the variables stay in rdi, and a square's call of pow
        // makes a frame of its own.
        marco_propio_ = marco || hondo > registros;
        variables_ = marco_propio_ ? rbx : rdi;
        if (marco_propio_) {
            push(rbx);
            mov(rbx, rdi);
            sub(rsp, marco_);
        }
        raiz_ = raiz;
        en_cola_ = false;
        nodo(raiz);
        if (!en_cola_) {
            lee_en(xmm0, entrada(0));
            sal();
            ret();
        }
        for (int i = 0; i < n_frios_; i++)
            cuadrado_frio(frios_[i]);
    }

  private:
    static inline uint8_t nada_ = 0;
    double *constantes_ = nullptr;
    int n_constantes_ = 0;
    uint32_t marco_ = 0;
    bool marco_propio_ = true;
    Reg64 variables_ = rbx;
    bool con_fma_ = false;
    const double *signo_ = nullptr, *abs_ = nullptr, *uno_ = nullptr, *k27_ = nullptr,
                 *dos_ = nullptr, *minimo_ = nullptr, *maximo_ = nullptr, *factor_ = nullptr;
    const s_nodo *raiz_ = nullptr;
    bool en_cola_ = false; // the root's call ended the code with a jump
    std::array<s_entrada, hondo_maximo> pila_{};
    int alto_ = 0;
    std::array<s_cuadrado_frio, frios_al_final> frios_;
    int n_frios_ = 0;

    const double *constante(double v)
    {
        constantes_[n_constantes_] = v;
        return &constantes_[n_constantes_++];
    }

    static Xmm registro(int e) { return Xmm(1 + e % registros); }
    Address hueco(int e) const { return qword[rsp + 8 * e]; }
    Address en(const double *c) const { return ptr[rip + static_cast<const void *>(c)]; }

    static s_fuente entrada(int e) { return {fuente_pila, nullptr, e}; }

    // Variable i of the caller's array. Reading a variable is this one place.
    Address variable(int i) const { return qword[variables_ + 8 * i]; }

    // A new entry on top, whose register is free once an entry that shared
    // it is in its slot.
    int empuja()
    {
        const int e = alto_++;
        if (e >= registros && pila_[e - registros].en_registro)
            guarda(e - registros);
        pila_[e] = {true, false};
        return e;
    }

    // Entry e into its slot; its register becomes free.
    void guarda(int e)
    {
        if (!pila_[e].guardada)
            movsd(hueco(e), registro(e));
        pila_[e] = {false, true};
    }

    // Entry e in its register; only the top two are ever asked for, whose
    // registers no other entry holds.
    void asegura(int e)
    {
        if (!pila_[e].en_registro) {
            movsd(registro(e), hueco(e));
            pila_[e].en_registro = true;
        }
    }

    // Entry e has a new value, in its register.
    void cambia(int e) { pila_[e] = {true, false}; }

    void lee_en(const Xmm &r, const s_fuente &f)
    {
        switch (f.clase) {
        case fuente_numero:
            movsd(r, en(f.numero));
            break;
        case fuente_variable:
            movsd(r, variable(f.indice));
            break;
        case fuente_pila:
            if (!pila_[f.indice].en_registro)
                movsd(r, hueco(f.indice));
            else if (registro(f.indice).getIdx() != r.getIdx())
                movapd(r, registro(f.indice));
            break;
        }
    }

    // The instruction of one of the four operations.
    using f_instruccion = void (CodeGenerator::*)(const Xmm &, const Operand &);

    void aritmetica(f_instruccion op, const Xmm &r, const Operand &o) { (this->*op)(r, o); }

    // r = r op f.
    void opera(f_instruccion op, const Xmm &r, const s_fuente &f)
    {
        switch (f.clase) {
        case fuente_numero:
            aritmetica(op, r, en(f.numero));
            break;
        case fuente_variable:
            aritmetica(op, r, variable(f.indice));
            break;
        case fuente_pila:
            if (pila_[f.indice].en_registro)
                aritmetica(op, r, registro(f.indice));
            else
                aritmetica(op, r, hueco(f.indice));
            break;
        }
    }

    // Before a call, which keeps no xmm register, or a jump: the entries
    // below vivas go to their slots.
    void a_los_huecos(int vivas)
    {
        for (int e = 0; e < vivas; e++)
            if (pila_[e].en_registro)
                guarda(e);
    }

    void llama(const void *f)
    {
        mov(rax, reinterpret_cast<uint64_t>(f));
        call(rax);
    }

    // The result of a call, in xmm0, becomes entry e, the top.
    void resultado_en(int e)
    {
        movapd(registro(e), xmm0);
        cambia(e);
    }

    // The operand of kind k: the number in the node, variable i, or entry e.
    s_fuente fuente(const s_nodo *n, e_hoja k, int i, int e)
    {
        if (k == hoja_valor)
            return {fuente_numero, constante(n->valor), 0};
        if (k == hoja_variable)
            return {fuente_variable, nullptr, i};
        return entrada(e);
    }

    // Lays out the operands of n in the interpreter's order; p and q are
    // where the first and the second are.
    void operandos(const s_nodo *n, const s_forma &f, s_fuente &p, s_fuente &q)
    {
        if (tiene(f.k1) && tiene(f.k2)) {
            if (fila(f.op).segundo_primero) {
                nodo(ultima_hoja(n));
                nodo(n->hoja1);
                p = entrada(alto_ - 1);
                q = entrada(alto_ - 2);
            } else {
                nodo(n->hoja1);
                nodo(ultima_hoja(n));
                p = entrada(alto_ - 2);
                q = entrada(alto_ - 1);
            }
            return;
        }
        if (tiene(f.k1) || tiene(f.k2))
            nodo(ultima_hoja(n));
        p = fuente(n, f.k1, n->var1, alto_ - 1);
        q = fuente(n, f.k2, n->var2, alto_ - 1);
    }

    void nodo(const s_nodo *n)
    {
        const s_forma f = forma_de_nodo(n);
        if (f.nativo == nativo_si)
            return si(n);
        if (f.nativo == nativo_llamada)
            return llamada(*n->llamada);
        if (es_perezosa(f.op) && tiene(f.k2))
            return perezosa(n, f);
        s_fuente p{}, q{};
        operandos(n, f, p, q);
        switch (f.nativo) {
        case nativo_suma:
            return binaria(&CodeGenerator::addsd, p, q);
        case nativo_resta:
            return binaria(&CodeGenerator::subsd, p, q);
        case nativo_producto:
            return binaria(&CodeGenerator::mulsd, p, q);
        case nativo_cociente:
            return cociente(p, q);
        case nativo_menor:
            return compara(p, q, cmp_menor, false);
        case nativo_menor_igual:
            return compara(p, q, cmp_menor_igual, false);
        case nativo_mayor: // q < p
            return compara(p, q, cmp_menor, true);
        case nativo_mayor_igual:
            return compara(p, q, cmp_menor_igual, true);
        case nativo_igual:
            return compara(p, q, cmp_igual, false);
        case nativo_distinto:
            return compara(p, q, cmp_distinto, false);
        case nativo_y:
        case nativo_o:
            return logica(f.nativo == nativo_y, p, q);
        case nativo_llama1:
            return funcion(n, direccion(fila(f.op).funcion), q);
        case nativo_llama2:
            return funcion2(n, direccion(fila(f.op).funcion2), p, q);
        case nativo_cuadrado:
            return cuadrado(q, p);
        case nativo_raiz:
        case nativo_absoluto:
        case nativo_signo:
        case nativo_no:
        case nativo_operando:
            return unaria(f.nativo, q);
        case nativo_si:
        case nativo_llamada:
        case nativo_ninguno: // taken above, or refused by mide
            termina();
        }
    }

    // The lowest entry among operands, or the top when none is an entry.
    int base_de(const s_fuente &p, const s_fuente &q) const
    {
        int b = alto_;
        if (p.clase == fuente_pila)
            b = std::min(b, p.indice);
        if (q.clase == fuente_pila)
            b = std::min(b, q.indice);
        return b;
    }

    // A division by a power of two whose reciprocal is a double becomes a
    // multiplication by that reciprocal: x/q and x*(1/q) are then the same
    // real number, so they round alike, for every x, NaN and infinities
    // included. A multiplication is several times quicker than a division.
    static bool inversa_exacta(double q)
    {
        int exponente = 0;
        const double m = std::frexp(q, &exponente); // q = m * 2^exponente
        return std::fabs(m) == 0.5 && exponente >= -1021 && exponente <= 1023;
    }

    void cociente(const s_fuente &p, s_fuente q)
    {
        if (q.clase == fuente_numero && inversa_exacta(*q.numero)) {
            q.numero = constante(1.0 / *q.numero);
            return binaria(&CodeGenerator::mulsd, p, q);
        }
        binaria(&CodeGenerator::divsd, p, q);
    }

    void binaria(f_instruccion op, const s_fuente &p, const s_fuente &q)
    {
        if (p.clase == fuente_pila) {
            asegura(p.indice);
            opera(op, registro(p.indice), q);
            cambia(p.indice);
            alto_ = p.indice + 1;
        } else if (q.clase == fuente_pila) {
            lee_en(xmm14, p);
            opera(op, xmm14, q);
            movapd(registro(q.indice), xmm14);
            cambia(q.indice);
        } else {
            const int e = empuja();
            lee_en(registro(e), p);
            opera(op, registro(e), q);
        }
    }

    // The entry that receives the result of an operation on p and q: the
    // lowest of theirs, or a new one.
    int destino(const s_fuente &p, const s_fuente &q)
    {
        alto_ = base_de(p, q);
        return empuja();
    }

    // p and q into xmm13 and xmm14, for the operations that need both in
    // registers.
    void ambos(const s_fuente &p, const s_fuente &q)
    {
        lee_en(xmm13, p);
        lee_en(xmm14, q);
    }

    // The predicates of cmpsd that C's comparisons use.
    static constexpr uint8_t cmp_igual = 0, cmp_menor = 1, cmp_menor_igual = 2, cmp_distinto = 4;

    // C's comparisons: 1 or 0. invertida: q predicate p, as p > q is q < p.
    void compara(const s_fuente &p, const s_fuente &q, uint8_t predicado, bool invertida)
    {
        ambos(p, q);
        const Xmm r = invertida ? xmm14 : xmm13;
        cmpsd(r, invertida ? xmm13 : xmm14, predicado);
        andpd(r, en(uno_));
        const int e = destino(p, q);
        movapd(registro(e), r);
    }

    // "&&" and "||" on operands without side effects: 1 or 0.
    void logica(bool y, const s_fuente &p, const s_fuente &q)
    {
        ambos(p, q);
        xorpd(xmm0, xmm0);
        cmpneqsd(xmm13, xmm0);
        cmpneqsd(xmm14, xmm0);
        if (y)
            andpd(xmm13, xmm14);
        else
            orpd(xmm13, xmm14);
        andpd(xmm13, en(uno_));
        const int e = destino(p, q);
        movapd(registro(e), xmm13);
    }

    // Undoes the frame, before the return.
    void sal()
    {
        if (marco_propio_) {
            add(rsp, marco_);
            pop(rbx);
        }
    }

    // The call of a function whose arguments are in xmm0 and xmm1. At the
    // root, a jump once the frame is undone: the function returns to the
    // caller, with the same value.
    void llama_con_registros(const s_nodo *n, const void *c)
    {
        if (n == raiz_) {
            sal();
            mov(rax, reinterpret_cast<uint64_t>(c));
            jmp(rax);
            en_cola_ = true;
            return;
        }
        llama(c);
    }

    void funcion2(const s_nodo *n, const void *c, const s_fuente &p, const s_fuente &q)
    {
        a_los_huecos(base_de(p, q));
        lee_en(xmm0, p);
        lee_en(xmm1, q);
        llama_con_registros(n, c);
        resultado_en(destino(p, q));
    }

    void funcion(const s_nodo *n, const void *c, const s_fuente &q)
    {
        a_los_huecos(base_de(q, q));
        lee_en(xmm0, q);
        llama_con_registros(n, c);
        resultado_en(destino(q, q));
    }

    // The entry that holds q in its register, to be changed in place.
    int en_su_registro(const s_fuente &q)
    {
        if (q.clase == fuente_pila) {
            asegura(q.indice);
            return q.indice;
        }
        const int e = empuja();
        lee_en(registro(e), q);
        return e;
    }

    // sqrt, fabs, a sign, "!", or the formula's only operand.
    void unaria(e_nativo nativo, const s_fuente &q)
    {
        const int e = en_su_registro(q);
        const Xmm r = registro(e);
        if (nativo == nativo_raiz) {
            sqrtsd(r, r);
        } else if (nativo == nativo_absoluto) {
            andpd(r, en(abs_));
        } else if (nativo == nativo_signo) {
            xorpd(r, en(signo_));
        } else if (nativo == nativo_no) { // q == 0
            xorpd(xmm0, xmm0);
            cmpeqsd(r, xmm0);
            andpd(r, en(uno_));
        }
        cambia(e);
    }

    // The place of the next instruction, as the target of a jump patched
    // in later.
    const void *aqui() const { return getCurr(); }

    // A jump emitted by instruccion, whose target is patched in later: the
    // offset just past it.
    template <class F> size_t salto(F &&instruccion)
    {
        instruccion();
        return getSize();
    }

    // Points the jump that ends at offset desde to the offset hasta.
    void apunta(size_t desde, size_t hasta)
    {
        rewrite(desde - 4, static_cast<uint32_t>(hasta - desde), 4);
    }

    // Jumps where the value in r is zero (not NaN): the offsets to patch.
    size_t si_es_cero(const Xmm &r)
    {
        xorpd(xmm0, xmm0);
        ucomisd(r, xmm0);
        // ZF set and PF clear: equal. Over the jump when unordered.
        jp(aqui());
        const size_t sobre = getSize();
        const size_t salto_ = salto([&] { je(aqui()); });
        apunta(sobre, getSize());
        return salto_;
    }

    // "&&" and "||" whose second operand has a node: evaluated only where C
    // would. Both ways leave the result in the same entry, with every entry
    // below it in its slot.
    void perezosa(const s_nodo *n, const s_forma &f)
    {
        s_fuente p{};
        if (tiene(f.k1)) {
            nodo(n->hoja1);
            p = entrada(alto_ - 1);
        } else {
            p = fuente(n, f.k1, n->var1, alto_);
        }
        const int e = base_de(p, p);
        lee_en(xmm13, p);
        alto_ = e;
        a_los_huecos(e);
        // "&&": 0 where p is zero; "||": 1 where it is not.
        size_t corto;
        if (fila(f.op).corte == corte_en_cero) {
            corto = si_es_cero(xmm13);
        } else {
            const size_t cero = si_es_cero(xmm13);
            corto = salto([&] { jmp(aqui(), T_NEAR); });
            apunta(cero, getSize());
        }
        nodo(ultima_hoja(n));
        asegura(e);
        xorpd(xmm0, xmm0);
        cmpneqsd(registro(e), xmm0);
        andpd(registro(e), en(uno_));
        const size_t fin = salto([&] { jmp(aqui(), T_NEAR); });
        apunta(corto, getSize());
        if (fila(f.op).corte == corte_en_cero)
            xorpd(registro(e), registro(e));
        else
            movsd(registro(e), en(uno_));
        apunta(fin, getSize());
        cambia(e);
        alto_ = e + 1;
    }

    // if(c, a, b): evaluates c, then a where c is not zero, else b, into
    // the same entry, with every entry below it in its slot.
    void si(const s_nodo *n)
    {
        const s_nodo *const *args = n->llamada->argumentos;
        nodo(args[0]);
        const int e = alto_ - 1;
        lee_en(xmm13, entrada(e));
        alto_ = e;
        a_los_huecos(e);
        const size_t a_b = si_es_cero(xmm13);
        nodo(args[1]);
        asegura(e);
        const size_t fin = salto([&] { jmp(aqui(), T_NEAR); });
        apunta(a_b, getSize());
        alto_ = e;
        nodo(args[2]);
        asegura(e);
        apunta(fin, getSize());
        cambia(e);
    }

    // The caller's function: its arguments, evaluated left to right, lie in
    // consecutive slots, which are the array it receives.
    void llamada(const s_llamada &l)
    {
        const int primera = alto_;
        for (int k = 0; k < l.aridad; k++)
            nodo(l.argumentos[k]);
        a_los_huecos(alto_);
        lea(rdi, hueco(primera));
        mov(rsi, reinterpret_cast<uint64_t>(l.datos));
        llama(direccion(l.funcion));
        alto_ = primera;
        resultado_en(empuja());
    }

    // The exact b*b - p into error: one fused multiply-add where the
    // processor has it, as the interpreter's block of squares does, else
    // Dekker's product as error_de_cuadrado() computes it. Both are exact
    // in the range the check accepts, so both give the same error there.
    void error_de_cuadrado(const Xmm &b, const Xmm &p, const Xmm &error)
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
    void cuadrado(const s_fuente &b, const s_fuente &dos)
    {
        const int e = en_su_registro(b);
        const Xmm r = registro(e), p = xmm12, error = xmm0;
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
        frio.entrada = e;
        frio.quien.fill(-1);
        for (int i = 0; i < e; i++)
            if (pila_[i].en_registro)
                frio.quien[i % registros] = i;
        frio.dos = dos.numero;
        frio.vuelta = getSize();
        cambia(e);
        if (n_frios_ < frios_al_final) {
            frios_[n_frios_++] = frio;
            return;
        }
        // Past those, the call stands here, jumped over.
        const size_t sobre = salto([&] { jmp(aqui(), T_NEAR); });
        cuadrado_frio(frio);
        apunta(sobre, getSize());
    }

    // The out-of-line call of pow for a square: the entries that sit in
    // registers are kept in their slots across it.
    void cuadrado_frio(const s_cuadrado_frio &frio)
    {
        for (size_t desde : frio.saltos)
            apunta(desde, getSize());
        // Without a frame, one of its own: rdi and the registers, with the
        // stack 16-byte aligned at the call.
        const uint32_t propio = 8 * registros + 8;
        if (!marco_propio_) {
            push(rdi);
            sub(rsp, propio);
        }
        const auto donde = [&](int r) {
            return marco_propio_ ? hueco(frio.quien[r]) : qword[rsp + 8 * r];
        };
        for (int r = 0; r < registros; r++)
            if (frio.quien[r] >= 0)
                movsd(donde(r), Xmm(1 + r));
        movapd(xmm0, registro(frio.entrada));
        movsd(xmm1, en(frio.dos));
        llama(direccion(fila(op_potencia).funcion2));
        movapd(registro(frio.entrada), xmm0);
        for (int r = 0; r < registros; r++)
            if (frio.quien[r] >= 0)
                movsd(Xmm(1 + r), donde(r));
        if (!marco_propio_) {
            add(rsp, propio);
            pop(rdi);
        }
        jmp(static_cast<const void *>(getCode() + frio.vuelta), T_NEAR);
    }
};

size_t pagina() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

size_t redondea(size_t n, size_t a) { return (n + a - 1) / a * a; }

// The mapping: its length, then the constants, then the code, whose entry
// point has before it its distance from the mapping's start.
struct s_cabecera {
    size_t largo;
    size_t reservado;
};

} // namespace

bool genera_disponible() { return true; }

void *genera_nativo(const s_nodo *raiz)
{
    s_medida medida;
    int hondo = 0;
    if (!mide(raiz, medida, hondo) || hondo > hondo_maximo)
        return nullptr;
    const size_t constantes = 16 + 2 * medida.nodos; // masks and fixed ones, two per node
    const size_t inicio_codigo = redondea(sizeof(s_cabecera) + 8 * constantes + 8, 16);
    const size_t largo_codigo = 256 + static_cast<size_t>(medida.nodos) * bytes_por_nodo;
    const size_t largo = redondea(inicio_codigo + largo_codigo, pagina());
    void *m = mmap(nullptr, largo, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return nullptr;
    auto *base = static_cast<uint8_t *>(m);
    uint8_t *codigo = base + inicio_codigo;
    size_t usado = 0;
    try {
        // One generator for every thread, one formula at a time: generating
        // is rare, and a generator per call would take from the heap.
        static std::mutex cerrojo;
        const std::lock_guard<std::mutex> con(cerrojo);
        static s_generador g;
        g.genera(codigo, largo_codigo, reinterpret_cast<double *>(base + 16), hondo, medida.marco,
                 raiz);
        usado = inicio_codigo + g.getSize();
    } catch (...) { // Xbyak::Error: no room after all; std::bad_alloc making it
        munmap(m, largo);
        return nullptr;
    }
    // Only the pages the code took stay mapped.
    const size_t largo_final = redondea(usado, pagina());
    if (largo_final < largo)
        munmap(base + largo_final, largo - largo_final);
    reinterpret_cast<s_cabecera *>(base)->largo = largo_final;
    const uint64_t distancia = inicio_codigo;
    std::memcpy(codigo - 8, &distancia, 8);
    if (mprotect(m, largo_final, PROT_READ | PROT_EXEC) != 0) {
        munmap(m, largo_final);
        return nullptr;
    }
    return codigo;
}

void libera_nativo(void *codigo)
{
    uint64_t distancia;
    std::memcpy(&distancia, static_cast<uint8_t *>(codigo) - 8, 8);
    void *base = static_cast<uint8_t *>(codigo) - distancia;
    munmap(base, static_cast<const s_cabecera *>(base)->largo);
}

} // namespace funcion_interno
